// The trail at the place of the next message: made once the newest message has been shown for
// its show time while nothing holds the story, told to go by the next item, never made for a
// wait, an ending or an unanswered choice; a layout pass removes every trail at once.
#include "ConversationApp.h"

#include "engine/ui/Image.h"
#include "game/effects/Trail.h"

namespace conversation {
namespace {

class TrailsTest : public ConversationTest {};

TEST_F(TrailsTest, ATrailStandsBetweenAMessagesShowTimeAndTheNextMessage) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    game::Game& g = app->game();
    app->Seconds(1.83, 0.01f); // the first message came at 1 s; its show time is 0.84 s
    EXPECT_EQ(g.Items().size(), 1u);
    EXPECT_TRUE(g.Trails().empty());
    app->Frame(0.01f);
    ASSERT_EQ(g.Trails().size(), 1u);
    game::Trail* trail = g.Trails()[0].Get();
    EXPECT_EQ(trail->TrailIndex, 1);
    EXPECT_TRUE(trail->IsActive);
    EXPECT_EQ(trail->rectTransform->anchoredPosition().y, 200 - g.ContentHeight()) << "at the next item's slot";
    app->Seconds(0.25, 0.01f);
    EXPECT_NEAR(trail->Opacity(), 0.5, 0.03);

    app->Seconds(0.26, 0.01f); // 2.34 s: the second message arrives where the trail stood
    ASSERT_EQ(g.Items().size(), 2u);
    for (const auto& t : g.Trails()) EXPECT_GE(t->TrailIndex, 2) << "no dots over the arriving bubble";

    app->Seconds(2.5, 0.01f); // past the wait item's show time: no trail after a wait
    EXPECT_EQ(g.Items().size(), 4u);
    app->Seconds(1.2, 0.01f); // the choice waits for its answer
    for (const auto& t : g.Trails()) EXPECT_FALSE(t->IsActive);

    g.UpdateGui(false);
    EXPECT_TRUE(g.Trails().empty()) << "a layout pass takes every trail away at once";
}

TEST_F(TrailsTest, TheLastTwoImagesTakeTheCrossedGradients) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    app->Seconds(1.9, 0.01f);
    game::Game& g = app->game();
    ASSERT_EQ(g.Trails().size(), 1u);
    game::Trail* trail = g.Trails()[0].Get();
    trail->gradient5.colorKeys = {{{1, 0, 0, 1}, 0}};
    trail->gradient6.colorKeys = {{{0, 0, 1, 1}, 0}};
    trail->gradient5.alphaKeys = trail->gradient6.alphaKeys = {{1, 0}};
    app->Seconds(0.2, 0.01f); // before the next message takes its place
    auto colourOf = [&](const char* name) { return trail->gameObject()->Find(name)->GetComponent<engine::Image>()->color(); };
    EXPECT_EQ(colourOf("trail5").b, 1) << "trail5 shows gradient6";
    EXPECT_EQ(colourOf("trail6").r, 1) << "trail6 shows gradient5";
}

} // namespace
} // namespace conversation
