/*
 * Checks how pointer gestures reach buttons, groups and scroll views in a small interface built on
 * a canvas. One fixture puts a button inside a CanvasGroup and counts its clicks; the other puts a
 * button in a ScrollRect's content, where the length of the move decides between a click and a
 * drag. The remaining tests leave the pointer out and run frames to follow inertia, the return
 * into bounds and the scroll handle.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/ScrollRect.h"

namespace {
using engine::GameObject;
using engine::Vector2;

// Canvas { Group (CanvasGroup) { Button (Image, Button) } }, the button 200 x 100 at the centre.
class GroupGating : public ::testing::Test, public test::UiFixture {
protected:
    void SetUp() override {
        group = AddBox(canvas, "Group", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
        groupComponent = group->AddComponent<engine::CanvasGroup>();
        button = AddBox(group, "Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
        button->AddComponent<engine::Image>();
        // Clicks are counted rather than flagged, so a gesture that fired the button twice would
        // fail the check for 1.
        button->AddComponent<engine::Button>()->onClick.AddListener([this] { ++clicks; });
        Frame();
    }
    GameObject* group = nullptr;
    engine::CanvasGroup* groupComponent = nullptr;
    GameObject* button = nullptr;
    int clicks = 0;
};

// The button's own 0.4 is multiplied by the 0.5 of the group above it, giving 0.2; the group does
// not take in what lies below it.
TEST_F(GroupGating, NestedGroupAlphasMultiply) {
    groupComponent->alpha = 0.5f;
    button->AddComponent<engine::CanvasGroup>()->alpha = 0.4f;
    EXPECT_FLOAT_EQ(engine::CanvasGroup::EffectiveAlpha(button), 0.2f);
    EXPECT_FLOAT_EQ(engine::CanvasGroup::EffectiveAlpha(group), 0.5f);
}

struct GateCase {
    const char* name;
    bool blocksRaycasts;
    bool interactable;
    bool hit;
    int clicks;
};

class GroupGatingCases : public GroupGating, public ::testing::WithParamInterface<GateCase> {};

// The two flags act at different stages. Without blocksRaycasts the ray does not find the button
// at all; without interactable the button is still found, and so still takes the pointer, but does
// not click.
TEST_P(GroupGatingCases, RaycastAndClickFollowTheGroup) {
    const GateCase& c = GetParam();
    groupComponent->blocksRaycasts = c.blocksRaycasts;
    groupComponent->interactable = c.interactable;
    EXPECT_EQ(engine::PointerRouter::Raycast(scene, {540, 960}) == button, c.hit);
    Gesture({{540, 960}});
    EXPECT_EQ(clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupGatingCases,
                         ::testing::Values(GateCase{"Open", true, true, true, 1},
                                           GateCase{"NotBlockingRaycasts", false, true, false, 0},
                                           GateCase{"NotInteractable", true, false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The button spans y 910 to 1010 on screen, so the press at 960 is on it and the release at 1200
// is well below it, though still within the group's box.
TEST_F(GroupGating, ReleaseOutsideTheButtonIsNoClick) {
    Gesture({{540, 960}, {540, 1200}});
    EXPECT_EQ(clicks, 0);
}

// Canvas { View (Image, ScrollRect) 600 x 800 { Content 2000 high { Button at the top } } }.
class ScrollViewTest : public ::testing::Test, public test::UiFixture {
protected:
    // The content is 2000 high in a view of 800, so its position may run from 0, showing the top,
    // to 1200, showing the end.
    void SetUp() override {
        GameObject* view = AddBox(canvas, "View", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 800});
        view->AddComponent<engine::Image>();
        scroll = view->AddComponent<engine::ScrollRect>();
        GameObject* contentObject = AddBox(view, "Content", {0.5f, 1}, {0.5f, 1}, {0, 0}, {600, 2000});
        content = contentObject->rectTransform();
        scroll->content.Set(content);
        GameObject* button = AddBox(contentObject, "Button", {0.5f, 1}, {0.5f, 1}, {0, -100}, {200, 100});
        button->AddComponent<engine::Image>();
        button->AddComponent<engine::Button>()->onClick.AddListener([this] { ++clicks; });
        Frame();
    }
    float ContentY() const { return content->anchoredPosition().y; }

    // The button's centre on screen: the view's top is at y 560, the button 100 below it.
    static constexpr Vector2 ButtonCentre{540, 710};
    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    int clicks = 0;
};

// A move of 6 stays under the drag threshold, so the press still belongs to the button and the
// content must not shift at all.
TEST_F(ScrollViewTest, SmallMoveIsAClickAndLeavesTheContent) {
    Gesture({ButtonCentre, {ButtonCentre.x, ButtonCentre.y - 6}});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ContentY(), 0);
}

// The first move, 11, is already past the threshold and turns the press into a drag. The content
// then follows the whole distance from the press, 30, with nothing taken off for the threshold.
TEST_F(ScrollViewTest, MoveBeyondTheThresholdDragsTheContentAndDoesNotClick) {
    Gesture({ButtonCentre, {ButtonCentre.x, ButtonCentre.y - 11}, {ButtonCentre.x, ButtonCentre.y - 30}});
    EXPECT_EQ(clicks, 0);
    EXPECT_FLOAT_EQ(ContentY(), 30); // pointer up 30 on screen: content up 30
}

TEST_F(ScrollViewTest, InertiaDecaysTheVelocityUntilTheContentSettles) {
    scroll->SetVelocity({0, 1000});
    float previousSpeed = 1000;
    float previousY = ContentY();
    int frames = 0;
    // The limit of 600 frames ends the loop if the velocity never reaches exactly 0; the check
    // after the loop then fails instead of the test hanging.
    while (scroll->velocity().y != 0 && frames < 600) {
        Frame();
        ++frames;
        EXPECT_LT(scroll->velocity().y, previousSpeed);
        EXPECT_GE(scroll->velocity().y, 0);
        // The frame that brings the velocity to 0 need not move the content, so progress is asked
        // for only while some speed is left.
        if (scroll->velocity().y > 0) {
            EXPECT_GT(ContentY(), previousY);
        }
        previousSpeed = scroll->velocity().y;
        previousY = ContentY();
    }
    EXPECT_LT(frames, 600);
    float rest = ContentY();
    EXPECT_GT(rest, 300); // about v / ln(1 / decelerationRate)
    EXPECT_LT(rest, 700);
    // Once at rest the content must stay exactly where it is, with no slow drift.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(ContentY(), rest);
}

struct ElasticCase {
    const char* name;
    float start;
    float rest; // the nearest end of the allowed range, 0 .. 2000 - 800
};

class ElasticEnds : public ScrollViewTest, public ::testing::WithParamInterface<ElasticCase> {};

TEST_P(ElasticEnds, ContentReturnsIntoBoundsWithoutPassingTheEnd) {
    const ElasticCase& c = GetParam();
    content->SetAnchoredPosition({0, c.start});
    // The sign makes the distance positive on both sides: from -300 to 0 it is 300 * 1, and from
    // 1500 to 1200 it is -300 * -1, again 300. A negative distance then means the end was passed,
    // whichever end it is.
    float direction = c.rest > c.start ? 1.0f : -1.0f;
    float previousDistance = std::fabs(c.rest - c.start);
    for (int i = 0; i < 300; ++i) {
        Frame();
        float distance = (c.rest - ContentY()) * direction;
        EXPECT_GE(distance, -1e-3f) << "passed the end at frame " << i;
        EXPECT_LE(distance, previousDistance + 1e-3f) << "moved away at frame " << i;
        previousDistance = distance;
    }
    EXPECT_NEAR(ContentY(), c.rest, 1e-3f);
    // Exact zeros, unlike the position above: the movement has to finish, not just come ever
    // closer to the end.
    EXPECT_EQ(scroll->OutOfBoundsOffset(), 0);
    EXPECT_EQ(scroll->velocity().y, 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, ElasticEnds,
                         ::testing::Values(ElasticCase{"PulledDownPastTheTop", -300, 0},
                                           ElasticCase{"PushedUpPastTheBottom", 1500, 1200}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The handle spans view / content of its track (800 of 2000: 0.4) and runs from the top at
// position 0 to the bottom at the end (1200); a content shorter than the view fills the track.
TEST_F(ScrollViewTest, TheHandleShowsHowMuchOfTheContentIsInViewAndWhere) {
    GameObject* track = AddBox(scroll->gameObject(), "Track", {1, 0}, {1, 1}, {0, 0}, {10, 0});
    GameObject* handle = AddBox(track, "Handle", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    scroll->verticalHandle.Set(handle->rectTransform());
    struct Case {
        float y, bottom, top;
    };
    // At 600 the part above the view is 600 / 2000 = 0.3, so the handle's top is at 1 - 0.3 = 0.7
    // and its bottom 0.4 lower, at 0.3.
    for (Case c : {Case{0, 0.6f, 1}, Case{600, 0.3f, 0.7f}, Case{1200, 0, 0.4f}}) {
        content->SetAnchoredPosition({0, c.y});
        Frame();
        EXPECT_NEAR(handle->rectTransform()->anchorMin().y, c.bottom, 1e-5) << c.y;
        EXPECT_NEAR(handle->rectTransform()->anchorMax().y, c.top, 1e-5) << c.y;
    }
    // With 500 in a view of 800 the plain ratio would be 1.6, so the handle has to be held to the
    // track, 0 to 1.
    content->SetSizeDelta({600, 500});
    content->SetAnchoredPosition({0, 0});
    Frame();
    EXPECT_EQ(handle->rectTransform()->anchorMin().y, 0);
    EXPECT_EQ(handle->rectTransform()->anchorMax().y, 1);
}

} // namespace
