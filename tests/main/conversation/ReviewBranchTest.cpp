// The review conversation entered at the tenth answer, its ways back into the story and the
// rating page; then the rule that the saved history always describes the feed on screen: after
// any run of answers and rewinds (across the review branch too), a restart rebuilds it exactly.
#include <random>

#include "ChainStory.h"
#include "ConversationApp.h"
#include "game/items/SelectItem.h"
#include "game/story/ReviewBlocks.h"

namespace conversation {
namespace {

using game::ReviewBlocks;

class ReviewBranchTest : public ConversationTest {
protected:
    std::unique_ptr<ConversationApp> ChainApp() {
        auto app = std::make_unique<ConversationApp>(data, WriteChainStory(data, 13), Fixture("terms.csv"));
        app->SaveRecord({ChainBlock(0, 'a')});
        app->StartConversation();
        EXPECT_EQ(app->Run("dt 2"), 0);
        return app;
    }

    static std::vector<std::string> History(ConversationApp& app) { return app.Dump()["Player"]["History"]; }

    // Answers the newest choice and lets the story run on to the next hold.
    static void Answer(ConversationApp& app, int which) { ASSERT_EQ(app.Run("answer " + std::to_string(which) + "\nframes 4"), 0); }
};

TEST_F(ReviewBranchTest, TheTenthAnswerGoesThroughTheReviewAndComesBackWhereItLed) {
    auto app = ChainApp();
    ASSERT_EQ(app->Run("frames 4"), 0);
    for (int i = 0; i < 9; ++i) Answer(*app, 1);
    std::vector<std::string> nine = History(*app);
    ASSERT_EQ(nine.size(), 10u);
    for (const std::string& g : nine) EXPECT_FALSE(ReviewBlocks::IsReview(G(g.c_str()))) << "no branch before the tenth answer";

    Answer(*app, 2); // the tenth answer leads to level 10 b, through the branch
    json d = app->Dump();
    EXPECT_EQ(d["Player"]["BlockAfterReview"], ChainBlock(10, 'b'));
    EXPECT_EQ(d["Game"]["CurrentBlock"], ReviewBlocks::reviewBlock1.ToString());

    Answer(*app, 2); // "not now": reviewBlock6, its two messages, then back to the story
    std::vector<std::string> back = History(*app);
    ASSERT_EQ(back.size(), 13u);
    EXPECT_EQ(back[10], ReviewBlocks::reviewBlock1.ToString());
    EXPECT_EQ(back[11], ReviewBlocks::reviewBlock6.ToString());
    EXPECT_EQ(back[12], ChainBlock(10, 'b'));

    Answer(*app, 1); // the eleventh answer: no second branch
    EXPECT_EQ(History(*app).back(), ChainBlock(11, 'a'));
    EXPECT_TRUE(app->Dump()["application"]["openedURLs"].empty());
}

TEST_F(ReviewBranchTest, PathsThroughTheBranch) {
    struct Case {
        std::vector<int> answers;                 // inside the branch
        std::vector<engine::Guid> blocks;         // the review blocks passed
        bool rates;
    };
    const Case cases[] = {
        {{1, 1, 2}, {ReviewBlocks::reviewBlock1, ReviewBlocks::reviewBlock2, ReviewBlocks::reviewBlock3, ReviewBlocks::reviewBlock7}, false},
        {{1, 2}, {ReviewBlocks::reviewBlock1, ReviewBlocks::reviewBlock2, ReviewBlocks::reviewBlock}, true},
        {{1, 1, 1, 2, 1}, {ReviewBlocks::reviewBlock1, ReviewBlocks::reviewBlock2, ReviewBlocks::reviewBlock3,
                           ReviewBlocks::reviewBlock4, ReviewBlocks::reviewBlock5, ReviewBlocks::reviewBlock}, true},
        {{1, 1, 1, 1, 2}, {ReviewBlocks::reviewBlock1, ReviewBlocks::reviewBlock2, ReviewBlocks::reviewBlock3,
                           ReviewBlocks::reviewBlock4, ReviewBlocks::reviewBlock5, ReviewBlocks::reviewBlock7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("answers in the branch: " + ::testing::PrintToString(c.answers));
        TearDown();
        SetUp();
        auto app = ChainApp();
        ASSERT_EQ(app->Run("frames 4"), 0);
        // Events and opened pages are counted for the process; count this run's.
        json start = app->Dump();
        for (int i = 0; i < 10; ++i) Answer(*app, 1);
        for (int a : c.answers) Answer(*app, a);
        json d = app->Dump();
        std::vector<std::string> history = d["Player"]["History"];
        ASSERT_EQ(history.size(), 10 + c.blocks.size() + 1);
        for (size_t i = 0; i < c.blocks.size(); ++i) EXPECT_EQ(history[10 + i], c.blocks[i].ToString());
        EXPECT_EQ(history.back(), ChainBlock(10, 'a')) << "back to where the tenth answer led";
        EXPECT_EQ(d["application"]["openedURLs"].size() - start["application"]["openedURLs"].size(), c.rates ? 1u : 0u);
        int levelEnds = 0;
        for (size_t i = start["analytics"].size(); i < d["analytics"].size(); ++i)
            levelEnds += d["analytics"][i]["event"] == "level_end";
        EXPECT_EQ(levelEnds, static_cast<int>(history.size()) - 1) << "every answer, the return too, ends a level";
    }
}

// A feed as the player sees it: each item's kind, text keys and the answer it shows.
std::vector<std::string> FeedSignature(const json& feed) {
    std::vector<std::string> out;
    for (const auto& item : feed["items"]) {
        std::string line = item["kind"].get<std::string>() + " " + item.value("TextID", "") + " " +
                           item.value("Text1ID", "") + " " + std::to_string(item.value("selected", 0)) + " " +
                           item.value("answerText", "");
        out.push_back(line);
    }
    return out;
}

// The answer buttons of every choice in the feed that can be pressed now.
std::vector<std::pair<int, int>> PressableAnswers(game::Game& g) {
    std::vector<std::pair<int, int>> out;
    for (size_t i = 0; i < g.Items().size(); ++i)
        if (auto* c = dynamic_cast<const game::SelectItem*>(g.Items()[i].GuiItem())) {
            if (c->Selected() == 0) out.push_back({static_cast<int>(i), 1}), out.push_back({static_cast<int>(i), 2});
            else if (g.IsEnd()) out.push_back({static_cast<int>(i), 3 - c->Selected()});
        }
    return out;
}

TEST_F(ReviewBranchTest, ARestartRebuildsExactlyTheFeedOnScreenAfterAnyAnswersAndRewinds) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TearDown();
        SetUp();
        auto app = ChainApp();
        ASSERT_EQ(app->Run("frames 4"), 0);
        std::mt19937 random(seed);
        int rewinds = 0;
        for (int step = 0; step < 60; ++step) {
            auto answers = PressableAnswers(app->game());
            ASSERT_FALSE(answers.empty());
            auto [index, which] = answers[random() % answers.size()];
            if (app->game().IsEnd()) {
                // As a player would: scroll the choice into view first (items off screen rest).
                app->game().ScrollToItem(index);
                app->Frame();
                app->Frame();
                ++rewinds;
            }
            ASSERT_EQ(app->Run("answer " + std::to_string(which) + " " + std::to_string(index) + "\nframes 4"), 0);
        }
        EXPECT_GE(rewinds, 3) << "the walk must also go back, across the review branch";
        json before = app->Dump();
        ASSERT_EQ(app->Run("restart\nframes 8"), 0);
        json after = app->Dump();
        EXPECT_EQ(after["Game"]["GameAction"], "MainAction");
        EXPECT_EQ(after["Player"]["History"], before["Player"]["History"]);
        EXPECT_EQ(FeedSignature(after["Game"]), FeedSignature(before["Game"]));
    }
}

} // namespace
} // namespace conversation
