// The "new messages" cue through the frame loop: it appears with the count when items are in
// the feed that the player has not had in view, and a tap at its place (or End) glides to the
// newest item.
#include "ChainStory.h"
#include "ConversationApp.h"

#include "engine/ui/Text.h"
#include "game/conversation/NewMessagesCue.h"
#include "game/items/BaseItem.h"

namespace conversation {
namespace {

class NewMessagesCueTest : public ConversationTest {
protected:
    // A chain story answered eight times, so the feed is longer than the view; then the view
    // is taken to the top and the app closed and opened again there.
    void ReopenScrolledToTheTop() {
        app = std::make_unique<ConversationApp>(data, WriteChainStory(data, 13), Fixture("terms.csv"));
        app->SaveRecord({ChainBlock(0, 'a')});
        app->StartConversation();
        ASSERT_EQ(app->Run("dt 2\nframes 4"), 0);
        for (int i = 0; i < 8; ++i) ASSERT_EQ(app->Run("answer 1\nframes 4"), 0);
        ASSERT_GT(app->game().ContentHeight(), 2 * app->game().Height()) << "the feed must be longer than the screen";
        ASSERT_EQ(app->Run("dt 0.016666667\nkey home\nseconds 1\nrestart"), 0);
        for (int i = 0; i < 60 * 20 && app->ActionName() != "MainAction"; ++i) app->Frame();
        ASSERT_EQ(app->ActionName(), "MainAction");
        app->Seconds(2); // the splash fades away
        ASSERT_FALSE(app->game().Feed().IsAtEnd()) << "reopened where it was left";
    }
    const game::NewMessagesCue& Cue() { return app->game().Cue(); }
    std::string CueText() { return app->game().NewMessages->gameObject()->Find("Text")->GetComponent<engine::Text>()->text(); }
    float CueAlpha() { return app->game().NewMessages->gameObject()->GetComponent<engine::CanvasGroup>()->alpha; }
    bool NewestInView() {
        const engine::GameObject* newest = app->game().Items().back().GuiItem()->gameObject();
        return newest->activeSelf();
    }

    std::unique_ptr<ConversationApp> app;
};

TEST_F(NewMessagesCueTest, AfterReopeningScrolledUpTheCueCountsWhatLiesBelowAndItsTapGlidesThere) {
    ReopenScrolledToTheTop();
    ASSERT_TRUE(Cue().IsShown());
    size_t below = Cue().Count();
    EXPECT_GT(below, 0u);
    EXPECT_EQ(CueText(), "New messages: " + std::to_string(below));
    EXPECT_EQ(CueAlpha(), 1);
    EXPECT_FALSE(NewestInView());

    app->TapOn(app->game().NewMessages->gameObject());
    ASSERT_EQ(app->Run("seconds 1"), 0);
    EXPECT_TRUE(app->game().Feed().IsAtEnd());
    EXPECT_TRUE(NewestInView()) << "the tap landed on the newest item";
    EXPECT_FALSE(Cue().IsShown());
    EXPECT_EQ(CueAlpha(), 0);
}

TEST_F(NewMessagesCueTest, EndDoesWhatTheTapDoesAndTheCueSpeaksThePlayersLanguage) {
    ReopenScrolledToTheTop();
    ASSERT_EQ(app->Run("click OpenSettings\nseconds 0.5\nclick LanguageButton\nclick CloseSettings\nseconds 0.5"), 0);
    ASSERT_EQ(app->Dump()["Game"]["CurrentLanguage"], "Russian");
    ASSERT_TRUE(Cue().IsShown());
    EXPECT_EQ(CueText(), "Новые сообщения: " + std::to_string(Cue().Count()));
    ASSERT_EQ(app->Run("key end\nseconds 1"), 0);
    EXPECT_TRUE(NewestInView());
    EXPECT_FALSE(Cue().IsShown());
}

TEST_F(NewMessagesCueTest, WhatArrivedUnderThePanelIsAnnouncedWhenItCloses) {
    app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    ASSERT_EQ(app->Run("frames 2\nclick OpenSettings"), 0);
    size_t before = app->game().Items().size();
    ASSERT_EQ(app->Run("seconds 6"), 0); // the story clock runs under the panel
    size_t arrived = app->game().Items().size() - before;
    ASSERT_GT(arrived, 0u);
    EXPECT_FALSE(Cue().IsShown()) << "not drawn over the panel";
    ASSERT_EQ(app->Run("click CloseSettings\nseconds 0.5"), 0);
    EXPECT_TRUE(Cue().IsShown());
    EXPECT_EQ(Cue().Count(), arrived);
    ASSERT_EQ(app->Run("seconds 2.5"), 0);
    EXPECT_FALSE(Cue().IsShown()) << "the view shows the end: seen after a moment";
}

} // namespace
} // namespace conversation
