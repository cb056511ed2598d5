#include "game/story/StoryReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "StoryTestTerms.h"
#include "engine/io/FileIO.h"
#include "game/story/ReviewBlocks.h"
#include "game/story/StoryError.h"

using engine::Guid;
using engine::Ticks;
using game::Block;
using game::BlockItemType;
using game::StoryError;
using game::StoryReader;
using game::StoryScript;

namespace {

constexpr Ticks Ms(int64_t ms) { return ms * engine::TicksPerMillisecond; }

Guid G(const char* text) { return *Guid::Parse(text); }

const char* Start = "11111111-2222-3333-4444-555555555555";
const char* First = "aaaaaaaa-0000-0000-0000-000000000001";
const char* Second = "aaaaaaaa-0000-0000-0000-000000000002";

std::string Fixture(const char* name) {
    // The source tree's fixtures when the test runs without RELAY_FIXTURES.
    const char* folder = std::getenv("RELAY_FIXTURES");
    std::filesystem::path fixtures = folder && *folder ? std::filesystem::path(folder)
                                                       : std::filesystem::path(__FILE__).parent_path() / "../../fixtures";
    auto text = engine::ReadTextFile(fixtures / "story" / name);
    EXPECT_TRUE(text) << name;
    return text.value_or("");
}

// "Text@1000" per step: kind and show delay in milliseconds.
std::vector<std::string> Schedule(const Block& block) {
    static const char* names[] = {"Unknown", "Text", "Select", "Wait"};
    std::vector<std::string> steps;
    for (const auto& step : block)
        steps.push_back(std::string(names[static_cast<int>(step.Type())]) + "@" + std::to_string(step.ShowDelay / Ms(1)));
    return steps;
}

std::string Wrapped(const std::string& blocks) { return "<Story>\n" + blocks + "\n</Story>"; }

class StoryReaderTest : public StoryTestTerms {
protected:
    void SetUp() override { UseTermText(Fixture("sample_terms.csv")); }
};

} // namespace

TEST_F(StoryReaderTest, ReadsTheSampleStoryWithItsSchedule) {
    StoryScript story = StoryReader::Read(Fixture("sample.xml"), "sample.xml");
    ASSERT_EQ(story.Blocks.size(), 3u);
    EXPECT_EQ(story.MainBlock, G(Start));
    const Block& start = story.Blocks.at(G(Start));
    EXPECT_EQ(start.Guid, G(Start));
    EXPECT_EQ(Schedule(start), (std::vector<std::string>{"Text@1000", "Text@4163", "Select@5463"}))
        << "50 units, 20 units, a choice: no ending after a choice";
    EXPECT_EQ(start[0].TextID(), "Quest/t50");
    EXPECT_EQ(start[2].Block1(), G(First));
    EXPECT_EQ(start[2].Block2(), G(Second)) << "GUID text in upper case";
    EXPECT_EQ(Schedule(story.Blocks.at(G(First))), (std::vector<std::string>{"Wait@1000", "Text@2000", "Unknown@0"}))
        << "a block at any depth; the wait lasts no time; the ending is due at once";
    EXPECT_EQ(Schedule(story.Blocks.at(G(Second))), (std::vector<std::string>{"Unknown@0"}));
    EXPECT_EQ(story.BlockLines.at(G(First)), 11);
    EXPECT_EQ(story.DocumentOrder, (std::vector<Guid>{G(Start), G(First), G(Second)}));
}

TEST_F(StoryReaderTest, BlockStructures) {
    struct Case {
        const char* Label;
        std::string Block;
        std::vector<std::string> Schedule;
    };
    std::vector<Case> cases = {
        {"self-closing block", R"(<Block GUID="%"/>)", {"Unknown@0"}},
        {"start and end tag, no item", R"(<Block GUID="%"> <!-- none --> </Block>)", {"Unknown@0"}},
        {"ends in a text", R"(<Block GUID="%"><Item Type="Text" Text="t20"/></Block>)", {"Text@1000", "Unknown@0"}},
        {"ends in a wait", R"(<Block GUID="%"><Item Type="Wait" Text="away"/></Block>)", {"Wait@1000", "Unknown@0"}},
        {"ends in a choice", R"(<Block GUID="%"><Item Type="Select"/></Block>)", {"Select@1000"}},
        {"an unknown step is kept and timed", R"(<Block GUID="%"><Item/><Item Type="Select"/></Block>)",
         {"Unknown@1000", "Select@4000"}},
        {"items inside other elements count", R"(<Block GUID="%"><Group><Item Type="Select"/></Group></Block>)",
         {"Select@1000"}},
        {"other elements and text are skipped", R"(<Block GUID="%">note<Note/><Item Type="Select"/></Block>)",
         {"Select@1000"}},
    };
    for (const auto& c : cases) {
        std::string block = c.Block;
        block.replace(block.find('%'), 1, First);
        // A block after it must be read normally.
        std::string xml = Wrapped(block + "\n<Block GUID=\"" + Second + "\"><Item Type=\"Select\"/></Block>");
        StoryScript story = StoryReader::Read(xml, "story.xml");
        ASSERT_EQ(story.Blocks.size(), 2u) << c.Label;
        EXPECT_EQ(Schedule(story.Blocks.at(G(First))), c.Schedule) << c.Label;
        EXPECT_EQ(Schedule(story.Blocks.at(G(Second))), std::vector<std::string>{"Select@1000"}) << c.Label;
    }
}

TEST_F(StoryReaderTest, TheFirstBlockIsTheStartUnlessItsGuidIsAllZero) {
    const std::string zero = R"(<Block GUID="00000000-0000-0000-0000-000000000000"/>)";
    const std::string first = std::string(R"(<Block GUID=")") + First + R"("/>)";
    const std::string second = std::string(R"(<Block GUID=")") + Second + R"("/>)";
    EXPECT_EQ(StoryReader::Read(Wrapped(first + second), "s").MainBlock, G(First));
    EXPECT_EQ(StoryReader::Read(Wrapped(zero + second + first), "s").MainBlock, G(Second));
    EXPECT_EQ(StoryReader::Read(Wrapped(zero + second), "s").Blocks.size(), 2u) << "the all-zero block is still kept";
    EXPECT_TRUE(StoryReader::Read("<Story/>", "s").MainBlock.IsEmpty());
}

TEST_F(StoryReaderTest, ALanguageChangeAffectsLaterReadsButNotStoredDelays) {
    StoryScript english = StoryReader::Read(Fixture("sample.xml"), "sample.xml");
    game::Language::SetCurrentLanguage("Russian");
    const Block& start = english.Blocks.at(G(Start));
    EXPECT_EQ(start[0].AnimationTime(), Ms(500)) << "10 Cyrillic units now";
    EXPECT_EQ(start[0].ShowTime(), Ms(400));
    EXPECT_EQ(Schedule(start), (std::vector<std::string>{"Text@1000", "Text@4163", "Select@5463"}));
    StoryScript russian = StoryReader::Read(Fixture("sample.xml"), "sample.xml");
    EXPECT_EQ(Schedule(russian.Blocks.at(G(Start))), (std::vector<std::string>{"Text@1000", "Text@1900", "Select@4430"}));
}

TEST_F(StoryReaderTest, FaultsNameTheFileTheLineAndTheFault) {
    struct Case {
        const char* Label;
        std::string Xml;
        std::string Message;
    };
    const std::string guidA = std::string("GUID=\"") + First + "\"";
    std::vector<Case> cases = {
        {"block without GUID", "<Story>\n<Block/>\n</Story>", "data.xml:2: Block element without a GUID attribute"},
        {"GUID attribute in another case", "<Story>\n\n<Block Guid=\"" + std::string(First) + "\"/>\n</Story>",
         "data.xml:3: Block element without a GUID attribute"},
        {"bad GUID text", "<Story>\n<Block GUID=\"1234\"/>\n</Story>", "data.xml:2: bad GUID text \"1234\" in attribute GUID"},
        {"bad answer target", "<Story>\n<Block " + guidA + ">\n<Item Type=\"Select\" Block2=\"x\"/>\n</Block>\n</Story>",
         "data.xml:3: bad GUID text \"x\" in attribute Block2"},
        {"duplicate GUID", "<Story>\n<Block " + guidA + "/>\n<Block GUID=\"" + std::string(First) + "\"/>\n</Story>",
         "data.xml:3: duplicate block GUID " + std::string(First) + " (first on line 2)"},
        {"duplicate in another case", "<S>\n<Block " + guidA + "/><Block GUID=\"AAAAAAAA-0000-0000-0000-000000000001\"/></S>",
         "data.xml:2: duplicate block GUID " + std::string(First) + " (first on line 2)"},
        {"malformed inside a block", "<Story>\n<Block " + guidA + ">\n<Item Type=\"Text\">\n</Block>\n</Story>",
         "data.xml:4: malformed XML: Opening and ending tag mismatch: Item line 3 and Block"},
        {"malformed outside blocks", "<Story>\n<Block " + guidA + "/>\n<Other>\n</Story>",
         "data.xml:4: malformed XML: Opening and ending tag mismatch: Other line 3 and Story"},
        {"empty script", "", "data.xml:1: malformed XML: document is empty"},
        {"entity declaration", "<!DOCTYPE Story [\n<!ENTITY t \"x\">\n]>\n<Story " + guidA + "/>",
         "data.xml:2: malformed XML: the document declares an entity (<!ENTITY ...>); entities are not accepted, "
         "write the text out in full"},
    };
    for (const auto& c : cases) {
        try {
            StoryReader::Read(c.Xml, "data.xml");
            ADD_FAILURE() << c.Label << ": no error";
        } catch (const StoryError& error) {
            EXPECT_EQ(std::string(error.what()), c.Message) << c.Label;
            EXPECT_EQ(error.Source(), "data.xml") << c.Label;
        }
    }
}

TEST_F(StoryReaderTest, TheReviewBlocksJoinTheScriptAndMayNotShareItsGuids) {
    StoryScript story = StoryReader::ReadWithReviewBlocks(Fixture("sample.xml"), "sample.xml");
    EXPECT_EQ(story.Blocks.size(), 3u + 8u);
    EXPECT_EQ(story.MainBlock, G(Start));
    EXPECT_TRUE(story.Blocks.contains(game::ReviewBlocks::reviewBlock));

    std::string clash = "<Story>\n<Block GUID=\"" + std::string(First) + "\"/>\n" +
                        "<Block GUID=\"db1c2ea2-53e5-46fc-9075-7073f337b69e\"/>\n</Story>";
    try {
        StoryReader::ReadWithReviewBlocks(clash, "data.xml");
        ADD_FAILURE() << "no error";
    } catch (const StoryError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "data.xml:3: block GUID db1c2ea2-53e5-46fc-9075-7073f337b69e is reserved for the review blocks");
    }
    EXPECT_EQ(StoryReader::Read(clash, "data.xml").Blocks.size(), 2u) << "the script alone may use it";
}
