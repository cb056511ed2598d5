#include "game/story/StoryLoad.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "StoryTestTerms.h"
#include "engine/localization/Localization.h"
#include "game/story/StoryReader.h"

using game::Block;
using game::StoryLoad;
using game::StoryLoadResult;
using game::StoryScript;

namespace {

std::string GuidText(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-000000000000", n + 1);
    return text;
}

// Enough blocks that the timing thread takes them in several batches, each with texts of
// lengths of their own, endings and choices alike.
constexpr int BlockCount = 300;

std::string Script() {
    std::string xml = "<Story>\n";
    for (int b = 0; b < BlockCount; ++b) {
        xml += "  <Block GUID=\"" + GuidText(b) + "\">\n";
        for (int m = 0; m < 3; ++m) xml += "    <Item Type=\"Text\" Text=\"t" + std::to_string(b * 3 + m) + "\"/>\n";
        if (b % 3 == 0) xml += "    <Item Type=\"Wait\" Text=\"away\" Time=\"5\"/>\n";
        if (b % 4 != 3)
            xml += "    <Item Type=\"Select\" Select1=\"a\" Select2=\"b\" Block1=\"" + GuidText((b + 1) % BlockCount) +
                   "\" Block2=\"" + GuidText((b + 2) % BlockCount) + "\"/>\n";
        xml += "  </Block>\n";
    }
    return xml + "</Story>\n";
}

// Texts of 1 to 97 letters, `extra` more each.
std::string Terms(size_t extra = 0) {
    std::string csv = "Key,English,Russian\nQuest/away,Nika is offline,Ника не в сети\nQuest/a,Yes,Да\nQuest/b,No,Нет\n";
    for (int k = 0; k < BlockCount * 3; ++k)
        csv += "Quest/t" + std::to_string(k) + "," + std::string(static_cast<size_t>(k % 97 + 1) + extra, 'x') + ",ж\n";
    return csv;
}

// "Kind@delay" of every step of every block, in GUID order.
std::vector<std::string> Schedules(const StoryScript& story) {
    std::vector<std::string> steps;
    for (const auto& [guid, block] : story.Blocks)
        for (const auto& step : block)
            steps.push_back(std::to_string(static_cast<int>(step.Type())) + "@" + std::to_string(step.ShowDelay));
    return steps;
}

class StoryLoadTest : public StoryTestTerms {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("relay-story-load-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Write("data.xml", Script());
        Write("terms.csv", Terms());
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        StoryTestTerms::TearDown();
    }

    void Write(const char* name, const std::string& text) { std::ofstream(folder / name, std::ios::binary) << text; }
    std::filesystem::path Path(const char* name) const { return folder / name; }

    static StoryLoadResult LoadInstalling(const std::filesystem::path& script, const std::filesystem::path& terms) {
        return StoryLoad::Run(script, terms, [](std::optional<engine::TermTable>& table) {
            engine::Localization::Instance().SetTermTable(std::move(*table));
            table.reset();
            return true;
        });
    }

    std::filesystem::path folder;
};

} // namespace

TEST_F(StoryLoadTest, TimesEveryStepAsAReadWithTheTableAlreadyInPlace) {
    UseTermText("Key,English\nQuest/t1,a text the load must not use\n");
    StoryLoadResult loaded = LoadInstalling(Path("data.xml"), Path("terms.csv"));
    ASSERT_TRUE(loaded.Script) << loaded.ScriptFault << loaded.TermsFault;
    EXPECT_TRUE(loaded.IsTimed);
    EXPECT_FALSE(loaded.Terms) << "useTable took the table";
    EXPECT_EQ(loaded.Script->Blocks.size(), static_cast<size_t>(BlockCount) + 8) << "with the review blocks";

    UseTermText(Terms());
    StoryScript read = game::StoryReader::ReadWithReviewBlocks(Script(), "data.xml");
    EXPECT_EQ(Schedules(*loaded.Script), Schedules(read));
    EXPECT_EQ(loaded.Script->DocumentOrder, read.DocumentOrder);
    EXPECT_EQ(loaded.Script->BlockLines, read.BlockLines);
    EXPECT_EQ(loaded.Script->MainBlock, read.MainBlock);
}

// A reload reads untimed and times the steps once the new table is in.
TEST_F(StoryLoadTest, RetimeFollowsTheNewTableAndKeepsTheEndingDueAtOnce) {
    StoryLoadResult loaded = StoryLoad::Run(Path("data.xml"), Path("terms.csv"), [](auto&) { return false; });
    ASSERT_TRUE(loaded.Script && loaded.Terms);
    EXPECT_FALSE(loaded.IsTimed);
    const Block& ending = loaded.Script->Blocks.at(*engine::Guid::Parse(GuidText(3)));
    ASSERT_EQ(ending[ending.Count() - 1].Type(), game::BlockItemType::Unknown);
    for (const auto& step : ending) EXPECT_EQ(step.ShowDelay, 0) << "untimed";

    std::vector<std::string> before;
    for (size_t extra : {0, 40}) {
        UseTermText(Terms(extra));
        for (auto& [guid, block] : loaded.Script->Blocks) block.Retime();
        StoryScript read = game::StoryReader::ReadWithReviewBlocks(Script(), "data.xml");
        EXPECT_EQ(Schedules(*loaded.Script), Schedules(read)) << extra;
        EXPECT_NE(Schedules(*loaded.Script), before) << "longer texts, later steps";
        EXPECT_EQ(ending[ending.Count() - 1].ShowDelay, 0) << "the ending is due at once, as when read";
        before = Schedules(*loaded.Script);
    }
}

TEST_F(StoryLoadTest, SaysWhichFileFailedAndHowAndTimesNothingThen) {
    Write("broken.csv", "Key,English\nQuest/t1,\"never closed\n");
    Write("broken.xml", "<Story><Block GUID=\"" + GuidText(0) + "\"/><Block GUID=\"" + GuidText(0) + "\"/></Story>");
    struct Case {
        const char* Label;
        const char* Script;
        const char* Terms;
        bool IsScriptRead, IsTermsRead, HasScript, HasTerms;
        std::string ScriptFault, TermsFault;
    };
    const std::string brokenCsv = Path("broken.csv").string(), brokenXml = Path("broken.xml").string();
    std::vector<Case> cases = {
        {"both good", "data.xml", "terms.csv", true, true, true, true, "", ""},
        {"no script", "missing.xml", "terms.csv", false, true, false, true, "", ""},
        {"no table", "data.xml", "missing.csv", true, false, true, false, "", ""},
        {"broken table", "data.xml", "broken.csv", true, true, true, false, "", brokenCsv + ":2: quoted field is never closed"},
        {"broken script", "broken.xml", "terms.csv", true, true, false, true,
         brokenXml + ":1: duplicate block GUID " + GuidText(0) + " (first on line 1)", ""},
    };
    for (const Case& c : cases) {
        bool isTableOffered = false;
        StoryLoadResult loaded = StoryLoad::Run(Path(c.Script), Path(c.Terms), [&](auto&) {
            isTableOffered = true;
            return false;
        });
        EXPECT_EQ(loaded.IsScriptRead, c.IsScriptRead) << c.Label;
        EXPECT_EQ(loaded.IsTermsRead, c.IsTermsRead) << c.Label;
        EXPECT_EQ(loaded.Script.has_value(), c.HasScript) << c.Label;
        EXPECT_EQ(loaded.Terms.has_value(), c.HasTerms) << c.Label;
        EXPECT_EQ(isTableOffered, c.HasTerms) << c.Label << ": only a parsed table is offered";
        EXPECT_EQ(loaded.ScriptFault, c.ScriptFault) << c.Label;
        EXPECT_EQ(loaded.TermsFault, c.TermsFault) << c.Label;
        EXPECT_FALSE(loaded.IsTimed) << c.Label;
    }
}
