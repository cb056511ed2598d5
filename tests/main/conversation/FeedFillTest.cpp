// A feed restored from a long record fills from the end: the first frame shows the newest items,
// the older ones are made over the next frames, and the view keeps showing what it showed. When
// the fill ends the feed is the one a whole rebuild makes; a view scrolled far up is made at once;
// a re-answer in the middle of the fill cuts the whole feed; the window is asked for frames at
// its full pace until the fill ends.
#include "ChainStory.h"
#include "engine/core/Application.h"
#include "ConversationApp.h"
#include "game/conversation/Feed.h"
#include "game/items/BaseItem.h"

namespace conversation {
namespace {

constexpr int Levels = 400; // about 800 items, five slices of the fill

class FeedFillTest : public ConversationTest {
protected:
    // A record at the ending of the chain's a-side, 400 levels down (the ending card shown when
    // `currentIndex` is 2).
    std::unique_ptr<ConversationApp> LongApp(int currentIndex = 2) {
        auto app = std::make_unique<ConversationApp>(data, WriteChainStory(data, Levels), Fixture("terms.csv"));
        std::vector<std::string> history;
        for (int level = 0; level <= Levels; ++level) history.push_back(ChainBlock(level, 'a'));
        app->SaveRecord(history, currentIndex);
        return app;
    }

    static float ScreenTop(const game::GameItem& item) {
        return item.GuiItem()->rectTransform()->screenPosition().y;
    }

    // Every entry has its item, stacked one under the other from the top, as the walk lists them.
    static void ExpectWholeFeed(game::Game& game) {
        const auto& items = game.Items();
        const auto& walked = game.Walk()->Feed();
        ASSERT_EQ(items.size(), walked.size());
        float y = game::Feed::topIndent - game::Feed::topIndent - game::Feed::bottomIndent;
        for (size_t i = 0; i < items.size(); ++i) {
            ASSERT_NE(items[i].GuiItem(), nullptr) << "item " << i;
            ASSERT_EQ(&items[i].BlockItem(), &game.Blocks().at(walked[i].Block)[walked[i].Index]) << "item " << i;
            ASSERT_FLOAT_EQ(items[i].GuiItem()->Y(), y) << "item " << i;
            y -= items[i].GuiItem()->Height();
        }
    }

    // Runs frames until the fill ends; the item's place on screen stays the same in every one.
    // Returns the number of frames.
    static int FillKeepingInView(ConversationApp& app, size_t index) {
        const float top = ScreenTop(app.game().Items()[index]);
        int frames = 0;
        while (app.game().IsFeedFilling() && frames++ < 100) {
            app.Frame();
            EXPECT_FLOAT_EQ(ScreenTop(app.game().Items()[index]), top) << "frame " << frames;
            // A resting window would otherwise slow the fill to its resting pace.
            if (app.game().IsFeedFilling())
                EXPECT_TRUE(engine::Application::secondsUntilDue() > 0 && engine::Application::secondsUntilDue() < 1e-6)
                    << "the game asks for the next frame at once";
        }
        EXPECT_FALSE(app.game().IsFeedFilling());
        return frames;
    }
};

TEST_F(FeedFillTest, TheFirstFrameShowsTheEndAndTheOlderItemsFillInAboveIt) {
    auto app = LongApp();
    app->Launch(); // the first frame has run
    const auto& items = app->game().Items();
    ASSERT_TRUE(app->game().IsFeedFilling());
    EXPECT_NE(items.back().GuiItem(), nullptr);
    EXPECT_EQ(items.front().GuiItem(), nullptr);
    EXPECT_EQ(app->Feed()["items"][0]["built"], false) << "the dump says which entries wait";
    app->game().SetSplashColor({0, 0, 0, 0}); // the splash that covers the start, out of the way
    app->Frame();
    ASSERT_TRUE(app->game().IsFeedFilling());
    const engine::Bitmap first = app->app->CaptureScreen();

    EXPECT_GE(FillKeepingInView(*app, items.size() - 1), 3) << "the fill took several frames";
    ExpectWholeFeed(app->game());
    const engine::Bitmap whole = app->app->CaptureScreen();
    ASSERT_FALSE(first.Pixels.empty());
    EXPECT_TRUE(first.Pixels == whole.Pixels) << "the screen did not change while the feed filled";
    EXPECT_EQ(app->game().GetScrollItem(), static_cast<int>(items.size()) - 1);

    // Laid out again from scratch, nothing moves: the fill stacked the feed as a rebuild does.
    std::vector<float> places;
    for (const auto& item : items) places.push_back(item.GuiItem()->Y());
    app->game().UpdateGui(false);
    for (size_t i = 0; i < items.size(); ++i) ASSERT_FLOAT_EQ(items[i].GuiItem()->Y(), places[i]) << "item " << i;
}

TEST_F(FeedFillTest, AViewScrolledFarUpIsMadeAtOnceAndStaysInView) {
    auto app = LongApp();
    app->StartConversation();
    ASSERT_FALSE(app->game().IsFeedFilling());
    app->game().ScrollToItem(500);
    ASSERT_EQ(app->Run("frames 2"), 0);
    const int place = app->game().GetScrollItem();
    ASSERT_EQ(app->Run("restart\nframes 1"), 0); // leaving saves the place

    ASSERT_TRUE(app->game().IsFeedFilling());
    // The items on screen above the one at the view's bottom are made too.
    ASSERT_NE(app->game().Items()[490].GuiItem(), nullptr);
    EXPECT_EQ(app->game().GetScrollItem(), place);
    FillKeepingInView(*app, 490);
    EXPECT_EQ(app->game().GetScrollItem(), place);
    ExpectWholeFeed(app->game());
}

TEST_F(FeedFillTest, AnAnswerGivenAgainWhileTheFeedFillsCutsTheWholeFeed) {
    auto app = LongApp();
    app->Launch();
    ASSERT_TRUE(app->game().IsFeedFilling());
    const auto& items = app->game().Items();
    size_t choice = items.size();
    while (choice-- > 0 && items[choice].BlockItem().Type() != game::BlockItemType::Select) {}
    ASSERT_LT(choice, items.size());
    // As the choice's button would (the splash over the screen still keeps taps away).
    ASSERT_TRUE(app->game().Select(items[choice].BlockItem(), 2));

    EXPECT_FALSE(app->game().IsFeedFilling());
    EXPECT_EQ(items.size(), choice + 1);
    app->Seconds(1); // the shrink lands
    ExpectWholeFeed(app->game());
}

} // namespace
} // namespace conversation
