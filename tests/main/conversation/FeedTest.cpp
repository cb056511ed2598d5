// The feed's geometry and scrolling, driven through the real frame loop with the game's own
// operations where a number has to be exact: stacking, the soft layout after a rewind, the jump
// to a remembered item, the follow scroll, the fling and its rounding, the tap that hurries.
#include "ConversationApp.h"

#include <cmath>

#include "engine/ui/ScrollRect.h"
#include "game/items/BaseItem.h"

namespace conversation {
namespace {

constexpr engine::Ticks Second = engine::TicksPerSecond;

class FeedTest : public ConversationTest {
protected:
    // The conversation at its first choice: five items.
    std::unique_ptr<ConversationApp> AtFirstChoice() {
        auto app = FixtureApp();
        app->SaveRecord({Main});
        app->StartConversation();
        app->Frame(6.0f);
        app->Seconds(1);
        return app;
    }
    static void SetPosition(game::Game& g, float y) {
        g.Content->SetAnchoredPosition({g.Content->anchoredPosition().x, y});
    }
};

TEST_F(FeedTest, ItemsStackFromTheTopBetweenTheIndents) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    json empty = app->Feed();
    EXPECT_EQ(empty["contentHeight"], 400) << "an empty feed is the two indents";
    EXPECT_EQ(empty["width"], 1080) << "the layout measured the screen";
    EXPECT_EQ(empty["height"], 1920);

    app->Frame(6.0f);
    json feed = app->Feed();
    double c = 400;
    for (const auto& item : feed["items"]) {
        EXPECT_DOUBLE_EQ(item["Y"].get<double>(), 200 - c);
        c += item["Height"].get<double>();
    }
    EXPECT_DOUBLE_EQ(feed["contentHeight"].get<double>(), c);
    EXPECT_EQ(feed["items"][2]["Height"], 150) << "a wait item keeps its template's height";
    EXPECT_EQ(feed["items"][4]["Height"], 340) << "so does a choice";
}

TEST_F(FeedTest, ASoftLayoutStartsTallerAndEasesDownToTheNewHeightInHalfASecond) {
    auto app = AtFirstChoice();
    game::Game& g = app->game();
    float c = g.ContentHeight();
    g.UpdateGui(true);
    app->Frame();
    EXPECT_GT(g.ContentHeight(), c + 2000) << "from c + 2048";
    app->Seconds(0.5);
    EXPECT_EQ(g.ContentHeight(), c);
    EXPECT_GE(g.ContentSizeTicks(), 1);
}

TEST_F(FeedTest, ScrollToItemAndGetScrollItem) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    game::Game& g = app->game();
    EXPECT_EQ(g.GetScrollItem(), -1) << "an empty feed";
    g.ScrollToItem(-1);
    EXPECT_EQ(g.ContentPosition(), 0) << "a feed shorter than the view stays at the top";

    app->Frame(6.0f);
    app->Frame(6.0f);
    ASSERT_EQ(app->Run("answer 1\ndt 2\nframes 3\nanswer 1\nframes 3"), 0);
    ASSERT_TRUE(g.IsEnd());
    int n = static_cast<int>(g.Items().size());
    float end = std::max(0.0f, g.ContentHeight() - g.Height());
    for (int index : {-1, n, n + 5}) {
        g.ScrollToItem(index);
        EXPECT_EQ(g.ContentPosition(), end) << index << " means the end of the feed";
        EXPECT_EQ(g.GetScrollItem(), n - 1);
    }
    const game::BaseItem* second = g.Items()[1].GuiItem();
    g.ScrollToItem(1);
    EXPECT_EQ(g.ContentPosition(), std::max(0.0f, 200 - second->Y() + second->Height() - g.Height()));
    EXPECT_EQ(g.ScrollTicks(), 1) << "a jump leaves no follow scroll running";
}

TEST_F(FeedTest, AFlingCancelsTheFollowAndTheRestingFeedIsRoundedHalfToEven) {
    auto app = AtFirstChoice();
    game::Game& g = app->game();
    g.Player().ScrollToItem = 2;
    g.Scroll->SetVelocity({0, 300});
    g.UpdateScroll();
    EXPECT_EQ(g.Player().ScrollToItem, -1) << "moving the feed fast makes it follow new messages again";
    EXPECT_EQ(g.ScrollTicks(), 1);
    for (auto [from, to] : {std::pair{12.5f, 12.0f}, {13.5f, 14.0f}, {12.4f, 12.0f}}) {
        g.Scroll->SetVelocity({0, 4.9f});
        SetPosition(g, from);
        g.UpdateScroll();
        EXPECT_EQ(g.ContentPosition(), to) << from;
        EXPECT_EQ(g.Scroll->velocity().y, 0) << "below 5 units a second the movement stops";
    }
}

// At its end a resting feed stands where it is whatever the frames' length, so a window whose
// frames slow down at rest finds nothing to draw again. Each screen width wraps the texts
// anew and gives the end a different fraction of a unit.
TEST_F(FeedTest, AFeedRestingAtItsEndStaysPutWhateverTheFramesLength) {
    auto app = AtFirstChoice();
    game::Game& g = app->game();
    ASSERT_EQ(app->Run("dt 2\nframes 4\nanswer 1\nframes 3\nanswer 1\nframes 3\ndt 0.016666667"), 0);
    int fractional = 0;
    for (int width : {1080, 1000, 960, 900, 840, 800, 760}) {
        SCOPED_TRACE("screen width " + std::to_string(width));
        ASSERT_EQ(app->Run("resize " + std::to_string(width) + " 1920\nseconds 2"), 0);
        float end = g.ContentPosition();
        ASSERT_GT(end, 0) << "the feed is longer than the screen";
        if (end != std::nearbyint(end)) ++fractional;
        for (float dt : {1.0f / 60, 1.0f, 1.0f / 20, 1.0f / 60}) {
            app->Frame(dt);
            EXPECT_EQ(g.ContentPosition(), end) << "after a frame of " << dt << " s";
        }
    }
    EXPECT_GT(fractional, 0) << "some end falls between whole units";
}

TEST_F(FeedTest, ATapHurriesTheNextStepButADragOrAHeldStoryDoesNot) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    game::Game& g = app->game();
    app->Frame(1.5f); // the first message is shown; the next is due at 2.34 s
    game::Block& block = *g.CurrentBlock();
    engine::Ticks before = block[1].ShowDelay;

    g.OnPointerDown();
    SetPosition(g, g.ContentPosition() + 1.0f);
    g.OnPointerUp();
    EXPECT_EQ(block[1].ShowDelay, before) << "a release 1 unit away is a drag";

    g.OnPointerDown();
    SetPosition(g, g.ContentPosition() + 0.9f);
    g.OnPointerUp();
    engine::Ticks elapsed = g.Player().Now() - g.Player().BeginTime();
    EXPECT_EQ(block[1].ShowDelay, elapsed) << "0.9 units is a tap: the next step is due now";
    app->Frame();
    EXPECT_EQ(app->Feed()["items"].size(), 2u);

    // The rest of the block keeps its spacing: 10, 12, 15 s at 4 s become 4, 6, 9 s.
    int next = g.Player().CurrentIndex;
    block[next].ShowDelay = 10 * Second;
    block[next + 1].ShowDelay = 12 * Second;
    block[next + 2].ShowDelay = 15 * Second;
    g.Player().TimeDelta = 4 * Second;
    g.OnPointerDown();
    g.OnPointerUp();
    EXPECT_EQ(block[next].ShowDelay, 4 * Second);
    EXPECT_EQ(block[next + 1].ShowDelay, 6 * Second);
    EXPECT_EQ(block[next + 2].ShowDelay, 9 * Second);
}

// Through the screen: a tap on the feed's empty space reaches the feed (no overlay swallows it).
TEST_F(FeedTest, ATapOnTheScreenBringsTheNextMessageAtOnce) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    app->Frame(1.5f);
    ASSERT_EQ(app->Feed()["items"].size(), 1u);
    ASSERT_EQ(app->Run("tap 540 1500\nframes 1"), 0);
    json feed = app->Feed();
    ASSERT_EQ(feed["items"].size(), 2u) << "due at 2.34 s, shown at 1.5 s";
    EXPECT_EQ(feed["items"][1]["StartTime"], 1500 * engine::TicksPerMillisecond) << "due the moment of the tap";
}

TEST_F(FeedTest, ItemsOffScreenRestAndComeBackWhenScrolledTo) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    ASSERT_EQ(app->Run("dt 2\nframes 4\nanswer 1\nframes 3\nanswer 1\nframes 3\nresize 1080 540\nframes 2"), 0);
    json feed = app->Feed();
    EXPECT_EQ(feed["height"], 1920) << "the resize laid the feed out again";
    EXPECT_EQ(feed["width"], 3840);
    app->game().ScrollToItem(-1);
    app->Frame();
    json end = app->Feed();
    bool anyHidden = false;
    for (const auto& item : end["items"]) {
        double top = -item["Y"].get<double>() - end["contentPosition"].get<double>();
        bool onScreen = !(top + item["Height"].get<double>() < 0 || top > 1920);
        EXPECT_EQ(item["activeSelf"].get<bool>(), onScreen) << item;
        anyHidden |= !onScreen;
    }
    EXPECT_TRUE(anyHidden);
}

} // namespace
} // namespace conversation
