// relaytool blocks: prints the block table the game would load (the story script's blocks in
// document order, then the review blocks) as JSON, with every step's kind, keys, targets and
// timing in the chosen language.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "Command.h"
#include "engine/localization/Localization.h"
#include "engine/platform/FileIO.h"
#include "game/settings/Language.h"
#include "game/story/ReviewBlocks.h"
#include "game/story/StoryError.h"
#include "game/story/StoryReader.h"

namespace {

using Json = nlohmann::ordered_json;

struct BlocksOptions {
    std::optional<std::filesystem::path> Story;
    std::optional<std::filesystem::path> Terms;
    std::optional<std::filesystem::path> Assets;
    std::optional<std::string> Language;
};

int Fail(const std::string& message) {
    std::fprintf(stderr, "relaytool blocks: %s\n", message.c_str());
    return 1;
}

// Fills `options` from the arguments; returns an error message, empty on success.
std::string ParseOptions(const std::vector<std::string>& args, BlocksOptions& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name != "--story" && name != "--terms" && name != "--assets" && name != "--language")
            return "unknown option '" + name + "'";
        if (i + 1 >= args.size()) return "option " + name + " needs a value";
        const std::string& value = args[++i];
        if (name == "--story") options.Story = value;
        else if (name == "--terms") options.Terms = value;
        else if (name == "--assets") options.Assets = value;
        else options.Language = value;
    }
    return {};
}

std::filesystem::path AssetFolder(const BlocksOptions& options) {
    if (options.Assets) return *options.Assets;
    if (const char* fromEnvironment = std::getenv("RELAY_ASSETS"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("assets") : executable.parent_path() / "assets";
}

const char* TypeName(game::BlockItemType type) {
    switch (type) {
    case game::BlockItemType::Text: return "Text";
    case game::BlockItemType::Select: return "Select";
    case game::BlockItemType::Wait: return "Wait";
    default: return "Unknown";
    }
}

Json StepJson(const game::BlockItem& step) {
    Json json;
    json["Type"] = TypeName(step.Type());
    if (step.TextID()) json["TextID"] = *step.TextID();
    if (step.Text1ID()) json["Text1ID"] = *step.Text1ID();
    if (step.Text2ID()) json["Text2ID"] = *step.Text2ID();
    if (!step.Block1().IsEmpty()) json["Block1"] = step.Block1().ToString();
    if (!step.Block2().IsEmpty()) json["Block2"] = step.Block2().ToString();
    json["ShowDelay"] = step.ShowDelay;
    json["ShowDelayMs"] = step.ShowDelay / engine::TicksPerMillisecond;
    json["AnimationTime"] = step.AnimationTime();
    json["ShowTime"] = step.ShowTime();
    return json;
}

Json BlockJson(const game::Block& block) {
    Json items = Json::array();
    for (const auto& step : block) items.push_back(StepJson(step));
    return Json{{"Guid", block.Guid.ToString()}, {"Items", std::move(items)}};
}

int RunBlocks(const std::vector<std::string>& args) {
    BlocksOptions options;
    if (std::string error = ParseOptions(args, options); !error.empty()) return Fail(error);
    const std::filesystem::path assets = AssetFolder(options);
    const std::filesystem::path storyPath = options.Story.value_or(assets / "resources" / "data.xml");
    const std::filesystem::path termsPath = options.Terms.value_or(assets / "localization" / "terms.csv");

    auto& localization = engine::Localization::Instance();
    if (std::string error = localization.LoadTermTable(termsPath); !error.empty()) return Fail(error);
    if (options.Language) {
        std::vector<std::string> languages = game::Language::GetLanguages();
        if (std::find(languages.begin(), languages.end(), *options.Language) == languages.end())
            return Fail("the term table has no language '" + *options.Language + "'");
        game::Language::SetCurrentLanguage(*options.Language);
    }

    std::optional<std::string> script = engine::ReadTextFile(storyPath);
    if (!script) return Fail(storyPath.string() + ": cannot read the story script");
    game::StoryScript story;
    try {
        story = game::StoryReader::ReadWithReviewBlocks(*script, storyPath.string());
    } catch (const game::StoryError& error) {
        return Fail(error.what());
    }

    Json blocks = Json::array();
    for (const engine::Guid& guid : story.DocumentOrder) blocks.push_back(BlockJson(story.Blocks.at(guid)));
    for (const engine::Guid& guid : game::ReviewBlocks::Guids()) blocks.push_back(BlockJson(story.Blocks.at(guid)));
    std::string text = blocks.dump(2) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

const relaytool::CommandRegistration registration(
    "blocks", "blocks [--story FILE] [--terms FILE] [--language NAME] [--assets DIR]   print the block table as JSON",
    RunBlocks);

} // namespace
