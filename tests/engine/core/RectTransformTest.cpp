/*
 * Checks the layout arithmetic of RectTransform with results worked out by hand. Each case places
 * one box under a canvas and compares its rect, local position and screen position exactly;
 * further tests nest a box in another, change the canvas's pixel size and set a height under
 * stretched anchors.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {
using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::Vector2;

// Under a root canvas of 1080 x 1920 layout units (its rect is centred on its pivot).
struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect rect;
    Vector2 localPosition;
    Vector2 screenPosition;
};

// In TopLeftCorner the anchor lies at (-540, 960) from the canvas centre, and adding (10, -20)
// gives (-530, 940). On screen y runs down from the top: (540 - 530, 960 - 940) = (10, 20). In
// StretchedWithMargins the size is added to the anchors' span: 1080 - 100 = 980.
const RectCase rectCases[] = {
    {"Centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}, {0, 0}, {540, 960}},
    {"TopLeftCorner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {200, 100}, {0, -100, 200, 100}, {-530, 940}, {10, 20}},
    {"StretchedWithMargins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}, {-490, -860, 980, 1720}, {0, 0}, {540, 960}},
    {"TopBarPivotAtTop", {0, 1}, {1, 1}, {0.5f, 1}, {0, -300}, {-40, 120}, {-520, -120, 1040, 120}, {0, 660}, {540, 300}},
    {"BottomRightCorner", {1, 0}, {1, 0}, {1, 0}, {-5, 15}, {50, 60}, {-50, 0, 50, 60}, {535, -945}, {1075, 1905}},
};

class RectMaths : public ::testing::TestWithParam<RectCase> {
protected:
    void SetUp() override {
        canvas = scene.CreateRoot("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<engine::Canvas>()->SetScreenSize(1080, 1920);
    }
    RectTransform* AddRect(GameObject* parent, const RectCase& c) {
        GameObject* o = parent->AddChild(std::make_unique<GameObject>("Box"));
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.anchoredPosition);
        rt->SetSizeDelta(c.sizeDelta);
        return rt;
    }
    engine::Scene scene;
    GameObject* canvas = nullptr;
};

TEST_P(RectMaths, RectLocalAndScreenPosition) {
    const RectCase& c = GetParam();
    RectTransform* rt = AddRect(canvas, c);
    EXPECT_EQ(rt->rect(), c.rect);
    EXPECT_EQ(rt->localPosition(), c.localPosition);
    EXPECT_EQ(rt->screenPosition(), c.screenPosition);
}

INSTANTIATE_TEST_SUITE_P(Anchors, RectMaths, ::testing::ValuesIn(rectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RectMaths, NestedRectsComposeAndSurviveACanvasOfAnotherPixelSize) {
    RectTransform* corner = AddRect(canvas, rectCases[1]);
    // The dot sits at the bottom right of the 200 x 100 box, whose top left is at (10, 20) on
    // screen, hence (210, 120). The last three members stay empty as AddRect does not read them.
    RectTransform* dot = AddRect(corner->gameObject(), {"Dot", {1, 0}, {1, 0}, {0.5f, 0.5f}, {0, 0}, {20, 20}, {}, {}, {}});
    EXPECT_EQ(dot->localPosition(), Vector2(200, -100));
    EXPECT_EQ(dot->screenPosition(), Vector2(210, 120));

    // Half the pixels: the layout stays in reference units.
    canvas->GetComponent<engine::Canvas>()->SetScreenSize(540, 960);
    EXPECT_FLOAT_EQ(canvas->GetComponent<engine::Canvas>()->scaleFactor(), 0.5f);
    EXPECT_EQ(dot->screenPosition(), Vector2(210, 120));
}

// The anchors span the full 1920, so a height of 500 needs a sizeDelta of -1420.
TEST_F(RectMaths, SetHeightAccountsForStretchedAnchors) {
    RectTransform* bar = AddRect(canvas, rectCases[2]);
    bar->SetHeight(500);
    EXPECT_FLOAT_EQ(bar->rect().height, 500);
    EXPECT_FLOAT_EQ(bar->sizeDelta().y, 500 - 1920);
}

} // namespace
