// Feeds arbitrary bytes to the story reader: it must either read a block table or throw a
// StoryError, never crash; its tolerant reading must list the faults, never crash. A small term table makes the timing code measure real texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/localization/Localization.h"
#include "game/story/StoryError.h"
#include "game/story/StoryReader.h"

namespace {
bool InstallTerms() {
    auto result = engine::TermTable::Parse("Key,English\nQuest/a,Hello there\nQuest/b,\xD0\x96\xF0\x9F\x98\x80\n", "fuzz");
    if (result.Table) engine::Localization::Instance().SetTermTable(std::move(*result.Table));
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = InstallTerms();
    (void)installed;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        game::StoryScript story = game::StoryReader::ReadWithReviewBlocks(bytes, "fuzz.xml");
        for (const auto& [guid, block] : story.Blocks)
            for (const auto& step : block) (void)(step.AnimationTime() + step.ShowTime());
    } catch (const game::StoryError&) {
    }
    // The authoring check's tolerant reading reads on past faults; it never throws.
    game::StoryReadReport report = game::StoryReader::ReadAll(bytes);
    (void)report.Script.Blocks.size();
    return 0;
}
