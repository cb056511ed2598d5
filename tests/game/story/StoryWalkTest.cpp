// The terminal player's progression follows the game's rules: a choice holds the story, the
// tenth answer detours through the review conversation and comes back, and re-answering at an
// ending cuts the story back to the block of that choice.
#include "game/story/StoryWalk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/story/ReviewBlocks.h"
#include "game/story/StoryReader.h"

namespace {

using engine::Guid;
using game::BlockItemType;
using game::ReviewBlocks;
using game::StoryWalk;

Guid Chain(int level, char side) {
    char text[40];
    std::snprintf(text, sizeof text, "20000000-0000-4000-8000-%06d%06d", level, side == 'a' ? 1 : 2);
    return *Guid::Parse(text);
}

// Level 0 is one block, each later level two (a, b); every block shows a message and asks a
// choice leading to the next level's a and b; the last level's blocks end the story.
game::StoryScript ChainStory(int levels) {
    std::string xml = "<Story>\n";
    for (int level = 0; level <= levels; ++level)
        for (char side : {'a', 'b'}) {
            if (level == 0 && side == 'b') continue;
            xml += "<Block GUID=\"" + Chain(level, side).ToString() + "\"><Item Type=\"Text\" Text=\"t\"/>";
            if (level < levels)
                xml += "<Item Type=\"Select\" Select1=\"a\" Select2=\"b\" Block1=\"" + Chain(level + 1, 'a').ToString() +
                       "\" Block2=\"" + Chain(level + 1, 'b').ToString() + "\"/>";
            xml += "</Block>\n";
        }
    return game::StoryReader::ReadWithReviewBlocks(xml + "</Story>", "chain.xml");
}

// Shows every due step; returns how many.
int ShowAll(StoryWalk& walk) {
    int shown = 0;
    while (walk.Next()) ++shown;
    return shown;
}

TEST(StoryWalk, ShowsTheStepsOfABlockAndHoldsAtItsChoice) {
    game::StoryScript story = ChainStory(1);
    StoryWalk walk(story.Blocks, story.MainBlock);
    EXPECT_EQ(ShowAll(walk), 2);
    EXPECT_TRUE(walk.IsWaitingForAnswer());
    EXPECT_EQ(walk.Next(), nullptr);
    ASSERT_TRUE(walk.Answer(2));
    EXPECT_EQ(walk.History().back(), Chain(1, 'b'));
    EXPECT_EQ(ShowAll(walk), 2) << "a message and the ending";
    EXPECT_TRUE(walk.IsEnd());
    EXPECT_FALSE(walk.Answer(1)) << "nothing waits for an answer at an ending";
}

TEST(StoryWalk, TheTenthAnswerGoesThroughTheReviewOnceAndComesBackToItsBlock) {
    game::StoryScript story = ChainStory(14);
    StoryWalk walk(story.Blocks, story.MainBlock);
    for (int answer = 1; answer < 10; ++answer) {
        ShowAll(walk);
        ASSERT_TRUE(walk.Answer(1));
    }
    ShowAll(walk);
    ASSERT_EQ(walk.History().size(), StoryWalk::ReviewIndex);
    ASSERT_TRUE(walk.Answer(2));
    EXPECT_EQ(walk.History().back(), ReviewBlocks::reviewBlock1);
    EXPECT_EQ(walk.BlockAfterReview(), Chain(10, 'b'));

    ShowAll(walk);
    ASSERT_TRUE(walk.Answer(2)); // "not really": the short way out of the branch
    EXPECT_EQ(walk.History().back(), ReviewBlocks::reviewBlock6);
    ShowAll(walk);
    EXPECT_EQ(walk.History().back(), Chain(10, 'b')) << "the branch returns to the answer's block";
    EXPECT_TRUE(walk.IsWaitingForAnswer());

    ASSERT_TRUE(walk.Answer(1));
    EXPECT_EQ(walk.History().back(), Chain(11, 'a')) << "only once per playthrough";
}

TEST(StoryWalk, TheRatingAnswerOfTheReviewOpensTheStorePage) {
    game::StoryScript story = ChainStory(12);
    StoryWalk walk(story.Blocks, story.MainBlock);
    for (int answer = 1; answer <= 10; ++answer) {
        ShowAll(walk);
        ASSERT_TRUE(walk.Answer(1));
    }
    ShowAll(walk);
    ASSERT_TRUE(walk.Answer(1)); // into the branch's second block
    ShowAll(walk);
    EXPECT_FALSE(walk.TakeStorePageOpened());
    ASSERT_TRUE(walk.Answer(2)); // "sure, right now"
    EXPECT_EQ(walk.History().back(), ReviewBlocks::reviewBlock);
    EXPECT_TRUE(walk.TakeStorePageOpened());
    EXPECT_FALSE(walk.TakeStorePageOpened()) << "told once";
}

// At an ending, any choice shown can be answered again: the feed is cut after it and the history
// goes back to the entry of its block, then on into the new answer's block.
TEST(StoryWalk, ReansweringAtAnEndingCutsTheStoryBackToThatChoice) {
    const struct {
        size_t Choice; // which choice of the three, from 0
        int Answer;
        size_t HistoryLength;
    } cases[] = {{0, 2, 2}, {1, 1, 3}, {2, 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Choice);
        game::StoryScript story = ChainStory(3);
        StoryWalk walk(story.Blocks, story.MainBlock);
        for (int answer = 0; answer < 3; ++answer) {
            ShowAll(walk);
            ASSERT_TRUE(walk.Answer(1));
        }
        ShowAll(walk);
        ASSERT_TRUE(walk.IsEnd());
        const size_t choiceAt = 2 * c.Choice + 1; // each block: a message, then its choice
        ASSERT_EQ(walk.Feed()[choiceAt].Step->Type(), BlockItemType::Select);
        ASSERT_TRUE(walk.Reanswer(choiceAt, c.Answer));
        EXPECT_EQ(walk.Feed().size(), choiceAt + 1);
        EXPECT_EQ(walk.Feed().back().Answer, c.Answer);
        EXPECT_EQ(walk.History().size(), c.HistoryLength);
        EXPECT_EQ(walk.History().back(), Chain(static_cast<int>(c.Choice) + 1, c.Answer == 1 ? 'a' : 'b'));
        EXPECT_FALSE(walk.IsEnd());
    }
}

TEST(StoryWalk, RefusesAnAnswerIntoABlockTheStoryDoesNotHave) {
    game::StoryScript story = game::StoryReader::ReadWithReviewBlocks(
        R"(<S><Block GUID="00000000-0000-0000-0000-000000000001"><Item Type="Select" Select1="a" Select2="b"
            Block1="00000000-0000-0000-0000-000000000009" Block2="00000000-0000-0000-0000-000000000001"/></Block></S>)",
        "loop.xml");
    StoryWalk walk(story.Blocks, story.MainBlock);
    ShowAll(walk);
    EXPECT_FALSE(walk.Answer(1));
    EXPECT_TRUE(walk.IsWaitingForAnswer());
    EXPECT_EQ(walk.History().size(), 1u);
    EXPECT_TRUE(walk.Answer(2));
}

// A record restored is the walk that was played: each past block up to its choice, answered
// as the next entry says, the recorded answer telling apart two answers into one block.
TEST(StoryWalk, ARestoredPositionLaysOutTheFeedAsItWasPlayed) {
    game::StoryScript story = game::StoryReader::ReadWithReviewBlocks(
        R"(<S><Block GUID="00000000-0000-0000-0000-000000000001"><Item Type="Text" Text="t"/>
            <Item Type="Select" Select1="a" Select2="b" Block1="00000000-0000-0000-0000-000000000002"
            Block2="00000000-0000-0000-0000-000000000002"/></Block>
          <Block GUID="00000000-0000-0000-0000-000000000002"><Item Type="Text" Text="t"/>
            <Item Type="Select" Select1="a" Select2="b" Block1="00000000-0000-0000-0000-000000000003"
            Block2="00000000-0000-0000-0000-000000000001"/><Item Type="Text" Text="after the choice"/></Block>
          <Block GUID="00000000-0000-0000-0000-000000000003"><Item Type="Text" Text="t"/></Block></S>)",
        "restore.xml");
    auto g = [](int n) { return *Guid::Parse("00000000-0000-0000-0000-00000000000" + std::to_string(n)); };
    StoryWalk played(story.Blocks, story.MainBlock);
    ShowAll(played);
    ASSERT_TRUE(played.Answer(2));
    EXPECT_EQ(ShowAll(played), 2) << "a choice holds its block: the step after it is never reached";
    ASSERT_TRUE(played.IsWaitingForAnswer());
    game::StoryPosition position = played.Position();
    EXPECT_EQ(position.Answers, std::vector<int>{2});
    EXPECT_EQ(position.CurrentIndex, 2);

    StoryWalk restored(story.Blocks, position);
    ASSERT_EQ(restored.Feed().size(), played.Feed().size());
    EXPECT_EQ(restored.Feed()[1].Answer, 2) << "the answer given, though both lead to one block";
    EXPECT_TRUE(restored.IsWaitingForAnswer());

    position.Answers.clear();
    position.CurrentIndex = 3; // a crafted record past the choice
    StoryWalk ruled(story.Blocks, position);
    EXPECT_EQ(ruled.Feed()[1].Answer, 1) << "without the answer known, the record's rule: answer 1";
    EXPECT_EQ(ruled.Feed().size(), 4u) << "the steps shown stop at the choice";
    EXPECT_TRUE(ruled.IsWaitingForAnswer());

    EXPECT_TRUE(StoryWalk::CanLeadTo(story.Blocks, g(2), g(3), Guid())) << "by the choice in the block's middle";
    EXPECT_TRUE(StoryWalk::CanLeadTo(story.Blocks, g(2), ReviewBlocks::reviewBlock1, Guid()));
    EXPECT_FALSE(StoryWalk::CanLeadTo(story.Blocks, g(3), g(1), Guid()));
}

} // namespace
