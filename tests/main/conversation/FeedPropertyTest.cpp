// The feed's stacking and the story's state, asserted after every command of a random walk that
// answers, answers again at endings (across the review branch too), hurries right after a rewind
// while the feed shrinks, and turns the screen: each item's top is the previous item's bottom,
// the content ends where the items end once its height animation lands, a trail stands where the
// next message will, only items on screen are switched on, and the game's history is the one the story model gives for the same answers.
#include <random>

#include "ChainStory.h"
#include "ConversationApp.h"
#include "engine/io/FileIO.h"
#include "game/effects/Trail.h"
#include "game/items/BaseItem.h"
#include "game/items/SelectItem.h"
#include "game/story/StoryReader.h"
#include "game/story/StoryWalk.h"

namespace conversation {
namespace {

constexpr double Indents = 400, TopIndent = 200;

// Every item's top at the bottom of the one before it; the content's end at the items' end
// once its height animation has landed; each trail where its next message will stand.
void ExpectStacked(game::Game& g, const std::string& when) {
    float bottom = Indents; // as the feed adds them up
    std::vector<float> stackAt;
    for (const game::GameItem& item : g.Items()) {
        stackAt.push_back(bottom);
        ASSERT_NEAR(item.GuiItem()->Y(), TopIndent - bottom, 0.01) << when << ": item " << stackAt.size() - 1;
        bottom += item.GuiItem()->Height();
    }
    stackAt.push_back(bottom);
    if (g.ContentSizeTicks() >= 1) {
        ASSERT_NEAR(g.ContentHeight(), bottom, 0.01) << when << ": the content ends with its items";
    }
    // Items well inside the screen are on, items a screen away are off (the culling by search).
    for (size_t i = 0; i < g.Items().size(); ++i) {
        const game::BaseItem* gui = g.Items()[i].GuiItem();
        float y = gui->rectTransform()->screenPosition().y, h = gui->Height();
        if (y > 200 && y + h < g.Height() - 200) {
            ASSERT_TRUE(gui->gameObject()->activeSelf()) << when << ": item " << i << " on screen";
        }
        if (y + h < -g.Height() || y > 2 * g.Height()) {
            ASSERT_FALSE(gui->gameObject()->activeSelf()) << when << ": item " << i << " far off screen";
        }
    }
    for (const auto& trail : g.Trails()) {
        if (!trail || !trail->IsActive || trail->TrailIndex < 0 || static_cast<size_t>(trail->TrailIndex) >= stackAt.size())
            continue;
        ASSERT_NEAR(trail->gameObject()->rectTransform()->anchoredPosition().y, TopIndent - stackAt[trail->TrailIndex], 0.01)
            << when << ": a trail";
    }
}

class FeedPropertyTest : public ConversationTest {};

TEST_F(FeedPropertyTest, StackingAndHistoryHoldAfterEveryCommandOfARandomWalk) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TearDown();
        SetUp();
        std::filesystem::path chain = WriteChainStory(data, 12);
        auto app = std::make_unique<ConversationApp>(data, chain, Fixture("terms.csv"));
        app->SaveRecord({ChainBlock(0, 'a')});
        app->StartConversation();
        ASSERT_EQ(app->Run("dt 2\nframes 4"), 0);

        game::StoryScript story = game::StoryReader::ReadWithReviewBlocks(*engine::ReadTextFile(chain), "chain.xml");
        game::StoryWalk model(story.Blocks, story.MainBlock);
        std::mt19937 random(seed);
        int rewinds = 0;
        for (int step = 0; step < 50; ++step) {
            while (model.Next()) {}
            game::Game& g = app->game();
            ASSERT_EQ(g.Items().size(), model.Feed().size()) << "step " << step;
            std::vector<std::pair<size_t, int>> answers;
            for (size_t i = 0; i < g.Items().size(); ++i)
                if (auto* c = dynamic_cast<const game::SelectItem*>(g.Items()[i].GuiItem())) {
                    if (c->Selected() == 0) answers.push_back({i, 1}), answers.push_back({i, 2});
                    else if (g.IsEnd()) answers.push_back({i, 3 - c->Selected()});
                }
            ASSERT_FALSE(answers.empty());
            auto [index, which] = answers[random() % answers.size()];
            bool isRewind = g.IsEnd();
            if (isRewind) {
                g.ScrollToItem(static_cast<int>(index));
                ASSERT_EQ(app->Run("frames 2"), 0);
                ASSERT_TRUE(model.Reanswer(index, which));
                ++rewinds;
            } else {
                ASSERT_TRUE(model.Answer(which));
            }
            ASSERT_EQ(app->Run("dt 0.016666667\nanswer " + std::to_string(which) + " " + std::to_string(index)), 0);
            // Through the shrink of a rewind frame by frame, hurried by a tap or Space at once,
            // sometimes with the screen turned.
            int turn = static_cast<int>(random() % 4);
            for (int frame = 0; frame < (isRewind ? 40 : 4); ++frame) {
                std::string command = "frames 1";
                if (frame == 3) command = random() % 2 ? "tap 540 960" : "key space";
                if (frame == 10 && turn == 0) command = "resize 1280 720";
                if (frame == 20 && turn == 0) command = "resize 540 960";
                ASSERT_EQ(app->Run(command), 0);
                ExpectStacked(app->game(), "step " + std::to_string(step) + " frame " + std::to_string(frame));
            }
            ASSERT_EQ(app->Run("dt 2\nframes 4"), 0);
            ExpectStacked(app->game(), "step " + std::to_string(step) + " at rest");
            while (model.Next()) {}
            std::vector<std::string> history;
            for (const auto& guid : model.History()) history.push_back(guid.ToString());
            ASSERT_EQ(app->Dump()["Player"]["History"], json(history)) << "step " << step;
        }
        EXPECT_GE(rewinds, 3);
    }
}

} // namespace
} // namespace conversation
