#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "StoryTestTerms.h"
#include "game/settings/Language.h"
#include "game/story/StoryExamples.h"
#include "game/story/StoryPaths.h"
#include "game/story/StoryReader.h"

namespace {

using game::StoryPaths;
using game::StoryPathsReport;

std::string Id(int n) {
    std::string digits = std::to_string(n);
    return "00000000-0000-0000-0000-" + std::string(12 - digits.size(), '0') + digits;
}

engine::Guid G(int n) { return *engine::Guid::Parse(Id(n)); }

std::string Choice(int to1, int to2) {
    return R"(<Item Type="Select" Select1="a" Select2="b" Block1=")" + Id(to1) + R"(" Block2=")" + Id(to2) + R"("/>)";
}

std::string Block(int n, const std::string& items) {
    return "<Block GUID=\"" + Id(n) + "\">" + items + "</Block>\n";
}

const std::string Text = R"(<Item Type="Text" Text="t"/>)";

StoryPathsReport Explore(const std::string& blocks, const std::vector<std::string>& languages = {"English"}) {
    return StoryPaths::Explore(game::StoryReader::Read("<S>\n" + blocks + "</S>", "story.xml"), languages);
}

const game::EndingPaths& EndingOf(const StoryPathsReport& report, int block) {
    for (const auto& ending : report.Endings)
        if (ending.Block == G(block)) return ending;
    throw std::runtime_error("no ending " + Id(block));
}

class StoryPathsTest : public StoryTestTerms {
protected:
    void SetUp() override {
        // 50 units in English (1.163 s + 2.000 s), 20 in Russian (0.500 s + 0.800 s).
        UseTerms({{"Quest/t", std::string(50, 'e'), std::string(20, 'r')}, {"Quest/a", "A", "A"}, {"Quest/b", "B", "B"}});
    }
};

TEST_F(StoryPathsTest, ReadingTimeOfABlockIsTheSecondBeforeItsFirstMessageAndItsStepsShown) {
    game::Language::SetCurrentLanguage("English");
    game::StoryScript story = game::StoryReader::Read(
        "<S>" + Block(1, Text + Text + Choice(2, 2)) + Block(2, Text) + "<Block GUID=\"" + Id(3) + "\"/></S>", "s");
    const struct {
        int Block;
        double Seconds;
    } cases[] = {
        {1, 1.0 + 3.163 + 3.163 + 1.5}, // the choice counts its entrance and its show time
        {2, 1.0 + 3.163},               // the appended ending adds nothing
        {3, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoryPaths::BlockReadingTime(story.Blocks.at(G(c.Block))), engine::SecondsToTicks(c.Seconds)) << c.Block;
}

TEST_F(StoryPathsTest, CountsPathsPerEndingWithAnswersAndReadingTimesInEachLanguage) {
    // 1 -> 2 | 3;  2 -> 4 | 4;  3 -> 4 | 5;  4 and 5 end.
    const StoryPathsReport report = Explore(Block(1, Text + Choice(2, 3)) + Block(2, Choice(4, 4)) +
                                                Block(3, Text + Text + Choice(4, 5)) + Block(4, Text) + Block(5, ""),
                                            {"English", "Russian"});
    EXPECT_EQ(report.Start, G(1));
    EXPECT_EQ(report.Paths, 4u);
    ASSERT_EQ(report.Endings.size(), 2u);
    const game::EndingPaths& four = EndingOf(report, 4);
    EXPECT_EQ(four.Paths, 3u);
    EXPECT_EQ(four.FewestAnswers, 2);
    EXPECT_EQ(four.MostAnswers, 2);
    ASSERT_EQ(four.Times.size(), 2u);
    EXPECT_EQ(four.Times[0].Language, "English");
    EXPECT_EQ(four.Times[0].Shortest, engine::SecondsToTicks(5.663 + 2.5 + 4.163));  // 1, 2, 4
    EXPECT_EQ(four.Times[0].Longest, engine::SecondsToTicks(5.663 + 8.826 + 4.163)); // 1, 3, 4
    EXPECT_EQ(four.Times[1].Shortest, engine::SecondsToTicks(3.8 + 2.5 + 2.3));
    EXPECT_EQ(four.Times[1].Longest, engine::SecondsToTicks(3.8 + 5.1 + 2.3));
    const game::EndingPaths& five = EndingOf(report, 5);
    EXPECT_EQ(five.Paths, 1u);
    EXPECT_EQ(five.Times[0].Shortest, engine::SecondsToTicks(5.663 + 8.826 + 1.0));
    EXPECT_TRUE(report.Loops.empty());
    EXPECT_TRUE(report.Broken.empty());
    EXPECT_EQ(game::Language::CurrentLanguage(), "English") << "the language in use is restored";
}

TEST_F(StoryPathsTest, EndsAPathAtAnAnswerThatLoopsBackOrLeavesTheScript) {
    // 1 -> 2 | 3;  2 -> 1 (back) | 9 (missing);  3 ends.  Block 4 is reached by nothing.
    const StoryPathsReport report =
        Explore(Block(1, Choice(2, 3)) + Block(2, Choice(1, 9)) + Block(3, Text) + Block(4, Text));
    EXPECT_EQ(report.Paths, 3u);
    ASSERT_EQ(report.Loops.size(), 1u);
    EXPECT_EQ(report.Loops[0].From, G(2));
    EXPECT_EQ(report.Loops[0].To, G(1));
    EXPECT_EQ(report.Loops[0].Answer, 1);
    EXPECT_EQ(report.Loops[0].Paths, 1u);
    ASSERT_EQ(report.Broken.size(), 1u);
    EXPECT_EQ(report.Broken[0].To, G(9));
    EXPECT_EQ(report.Broken[0].Answer, 2);
    EXPECT_EQ(EndingOf(report, 3).Paths, 1u);
    EXPECT_EQ(EndingOf(report, 4).Paths, 0u) << "an ending no path reaches is listed with no paths";
}

TEST_F(StoryPathsTest, CountsPathsTooShortToMeetTheReviewConversation) {
    // A chain of `answers` choices whose two answers both lead on: 2^answers paths to one ending.
    const struct {
        int Answers;
        uint64_t ShortPaths;
    } cases[] = {{9, 512}, {10, 0}};
    for (const auto& c : cases) {
        std::string blocks;
        for (int i = 1; i <= c.Answers; ++i) blocks += Block(i, Choice(i + 1, i + 1));
        blocks += Block(c.Answers + 1, Text);
        const StoryPathsReport report = Explore(blocks);
        EXPECT_EQ(report.Paths, uint64_t{1} << c.Answers) << c.Answers;
        EXPECT_EQ(report.ShortPaths, c.ShortPaths) << c.Answers;
        EXPECT_EQ(EndingOf(report, c.Answers + 1).FewestAnswers, c.Answers);
    }
}

TEST_F(StoryPathsTest, CapsCountsThatOutgrowSixtyFourBits) {
    std::string blocks;
    for (int i = 1; i <= 70; ++i) blocks += Block(i, Choice(i + 1, i + 1));
    blocks += Block(71, Text);
    const StoryPathsReport report = Explore(blocks);
    EXPECT_TRUE(report.IsCountCapped);
    EXPECT_EQ(report.Paths, std::numeric_limits<uint64_t>::max());
}

} // namespace

namespace {

// The answer lists into each ending: the fewest answers, and among equals the earliest 1; an
// ending no answer reaches says so.
TEST(StoryExamples, ShortestAnswerListIntoEveryEnding) {
    game::StoryScript story = game::StoryReader::Read(
        "<S>\n" + Block(1, Text + Choice(2, 3)) + Block(2, Choice(4, 5)) + Block(3, Choice(5, 4)) + Block(4, Text) +
            Block(5, Text) + Block(6, Text) + "</S>",
        "story.xml");
    std::vector<game::ExamplePath> examples = game::StoryExamples::ShortestPaths(story);
    ASSERT_EQ(examples.size(), 3u);
    EXPECT_EQ(examples[0].Ending, G(4));
    EXPECT_EQ(examples[0].Answers, (std::vector<int>{1, 1}));
    EXPECT_EQ(examples[0].Blocks, (std::vector<engine::Guid>{G(1), G(2), G(4)}));
    EXPECT_EQ(examples[1].Answers, (std::vector<int>{1, 2})) << "block 5 by 1, 2 before 2, 1";
    EXPECT_FALSE(examples[2].IsReachable);
    EXPECT_TRUE(examples[2].Answers.empty());
}

} // namespace
