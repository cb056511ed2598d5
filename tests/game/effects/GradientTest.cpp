/*
 * Checks how Gradient rewrites a UI mesh: it cuts triangles along the vertical line of an alpha
 * key and multiplies vertex alpha by the gradient's value at that x. The fixture places the object
 * so that t is local x divided by 128, which lets positions be compared exactly. Tests fill a
 * VertexHelper, choose keys with SetKeys and run Apply, which changes the helper in place and
 * returns its triangles as a flat list, three vertices to a triangle. The last test goes through
 * the canvas rebuild instead, with the effect beside an Image.
 */
#include "game/effects/Gradient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdater.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {
namespace {

using engine::Color32;
using engine::GradientAlphaKey;
using engine::UIVertex;
using engine::Vector3;
using engine::VertexHelper;

constexpr float ObjectX = 40;   // world x of the effect's object
constexpr float Width = 128;    // left..right spans local x 0..128, so w = 1/128 exactly
constexpr float Height = 100;

UIVertex At(float x, float y, Color32 color = {255, 255, 255, 255}) {
    UIVertex v;
    v.position = {x, y, 0};
    v.color = color;
    return v;
}

// Corners bottom-left, top-left, top-right, bottom-right; triangles (0, 1, 2) and (2, 3, 0).
void AddQuad(VertexHelper& vh, float x0, float x1, Color32 leftColor = {255, 255, 255, 255},
             Color32 rightColor = {255, 255, 255, 255}) {
    std::array<UIVertex, 4> quad{At(x0, 0, leftColor), At(x0, Height, leftColor), At(x1, Height, rightColor),
                                 At(x1, 0, rightColor)};
    // Along the top edge uv0 runs from 0 to 1, so a cut halfway must give 0.5.
    quad[1].uv0 = {0, 0};
    quad[2].uv0 = {1, 0};
    // Marks the source vertices: one made by a cut is expected to have uv2 {0, 0}, so the 7 tells
    // the two kinds apart.
    for (auto& v : quad) v.uv2 = {7, 7};
    vh.AddUIVertexQuad(quad);
}

void AddTriangle(VertexHelper& vh, UIVertex a, UIVertex b, UIVertex c) {
    // Taken before the vertices go in, so the indices stay right when the helper already holds a
    // quad.
    int start = vh.currentVertCount();
    vh.AddVert(a);
    vh.AddVert(b);
    vh.AddVert(c);
    vh.AddTriangle(start, start + 1, start + 2);
}

// Unfolds the indices: a quad's 4 vertices come out as 6, two triangles of three.
std::vector<UIVertex> Stream(const VertexHelper& vh) {
    std::vector<UIVertex> stream;
    vh.GetUIVertexStream(stream);
    return stream;
}

// Negative for clockwise corners: (0, 0), (0, 100), (128, 100) gives -(128 * 100) / 2 = -6400. A
// flipped triangle therefore shows in the sign.
float SignedArea(const UIVertex& a, const UIVertex& b, const UIVertex& c) {
    return ((b.position.x - a.position.x) * (c.position.y - a.position.y) -
            (c.position.x - a.position.x) * (b.position.y - a.position.y)) / 2;
}

class GradientTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = scene.CreateRoot("Canvas");
        auto* rootRect = root->AddComponent<engine::RectTransform>();
        rootRect->SetSizeDelta({1000, 1000});
        auto object = std::make_unique<engine::GameObject>("Label");
        auto* rt = object->AddComponent<engine::RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({ObjectX, 0});
        label = root->AddChild(std::move(object));
        effect = label->AddComponent<Gradient>();
        effect->isEnabled = true;
        // The ends are given in world x, so they start from the object's own 40: local x 64 lies
        // at world 104, and (104 - 40) / 128 gives t = 0.5.
        effect->left = ObjectX;
        effect->right = ObjectX + Width;
        ASSERT_FLOAT_EQ(rt->worldPosition().x, ObjectX);
    }
    // A key is {alpha, time}, in that order; the first list, of colour keys, stays empty.
    void SetKeys(std::vector<GradientAlphaKey> keys) { effect->gradient.SetKeys({}, std::move(keys)); }
    std::vector<UIVertex> Apply(VertexHelper& vh) {
        effect->ModifyMesh(vh);
        return Stream(vh);
    }

    engine::Scene scene;
    engine::GameObject* root = nullptr;
    engine::GameObject* label = nullptr;
    Gradient* effect = nullptr;
};

TEST_F(GradientTest, DefaultsAndSceneFields) {
    Gradient fresh;
    EXPECT_FALSE(fresh.isEnabled);
    EXPECT_EQ(fresh.left, -112);
    EXPECT_EQ(fresh.right, 912);
    EXPECT_STREQ(fresh.TypeName(), "Gradient");

    struct Names final : engine::FieldVisitor {
        std::set<std::string> seen;
        void Field(const char* n, bool&) override { seen.insert(n); }
        void Field(const char* n, float&) override { seen.insert(n); }
        void Field(const char* n, engine::ColorGradient&) override { seen.insert(n); }
    } names;
    fresh.Describe(names);
    EXPECT_THAT(names.seen, ::testing::IsSupersetOf({"enabled", "gradient", "isEnabled", "left", "right"}));

    SetKeys({{0.5f, 0.25f}});
    // The source differs from the defaults (left is 40, not -112), so a clone that was merely a
    // fresh Gradient would fail.
    auto copy = effect->Clone();
    auto* copied = dynamic_cast<Gradient*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->gradient, effect->gradient);
    EXPECT_TRUE(copied->isEnabled);
    EXPECT_EQ(copied->left, effect->left);
    EXPECT_EQ(copied->right, effect->right);
}

TEST_F(GradientTest, LeavesTheMeshAloneWhenOffOrWithNothingToDo) {
    struct Case {
        const char* name;
        std::function<void(VertexHelper&)> arrange;
    };
    const Case cases[] = {
        {"isEnabled false", [this](VertexHelper&) { effect->isEnabled = false; }},
        {"component disabled", [this](VertexHelper&) { effect->SetEnabled(false); }},
        {"object inactive", [this](VertexHelper&) { label->SetActive(false); }},
        {"no alpha keys", [this](VertexHelper&) { SetKeys({}); }},
        {"two vertices", [](VertexHelper& vh) {
             vh.Clear();
             vh.AddVert(At(0, 0));
             vh.AddVert(At(100, 0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one effect, so whatever an earlier one switched off is switched on again
        // before the next changes its one thing.
        effect->isEnabled = true;
        effect->SetEnabled(true);
        label->SetActive(true);
        SetKeys({{0.5f, 0.5f}});
        VertexHelper vh;
        AddQuad(vh, 0, Width);
        c.arrange(vh);
        // Copied after arrange, since the last case replaces the quad with two loose vertices.
        // Comparing indices too shows that the mesh was not even unfolded into separate triangles.
        VertexHelper before = vh;
        effect->ModifyMesh(vh);
        EXPECT_EQ(vh.Vertices(), before.Vertices());
        EXPECT_EQ(vh.Indices(), before.Indices());
    }
}

TEST_F(GradientTest, KeyLinesOutsideTheGraphicCutNothingButStillFade) {
    // Alpha falls from 1 at t = -0.5 to 0 at t = 1.5: 0.75 at the left edge, 0.25 at the right.
    SetKeys({{1, -0.5f}, {0, 1.5f}});
    VertexHelper vh;
    AddQuad(vh, 0, Width);
    std::vector<UIVertex> before = Stream(vh);
    std::vector<UIVertex> after = Apply(vh);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].position, before[i].position);
        // 0.75 * 255 = 191.25 and 0.25 * 255 = 63.75, both truncated.
        EXPECT_EQ(after[i].color.a, after[i].position.x == 0 ? 191 : 63) << "vertex " << i;
    }
}

TEST_F(GradientTest, QuadCrossedInTheMiddleBecomesSixTrianglesOnEitherSide) {
    // Keys at both edges lie along edges and cut nothing; the middle key cuts at local x 64.
    SetKeys({{1, 0}, {0.5f, 0.5f}, {0, 1}});
    VertexHelper vh;
    AddQuad(vh, 0, Width, {255, 255, 0, 255}, {0, 255, 0, 255});
    std::vector<UIVertex> before = Stream(vh);
    std::vector<UIVertex> after = Apply(vh);
    // Each source triangle has one corner alone on its side of the line. That side stays one
    // triangle and the other, with four corners, becomes two, so two times three triangles make 18
    // vertices.
    ASSERT_EQ(after.size(), 18u);

    // First source triangle (bottom-left, top-left, top-right): the left quadrilateral as a fan,
    // then the right triangle.
    const float line = Width / 2;
    const Vector3 expected[9] = {{0, 0}, {0, Height}, {line, Height}, {0, 0}, {line, Height},
                                 {line, Height / 2}, {line, Height}, {Width, Height}, {line, Height / 2}};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(after[i].position, expected[i]) << "vertex " << i;

    float areaBefore = SignedArea(before[0], before[1], before[2]) + SignedArea(before[3], before[4], before[5]);
    float areaAfter = 0;
    for (size_t i = 0; i < after.size(); i += 3) {
        float area = SignedArea(after[i], after[i + 1], after[i + 2]);
        EXPECT_LT(area, 0) << "triangle " << i / 3 << " keeps the winding";
        areaAfter += area;
        // Vertices on the line count for both sides, so only a triangle that really straddles it
        // fails.
        bool allLeft = true, allRight = true;
        for (size_t j = i; j < i + 3; ++j) {
            allLeft = allLeft && after[j].position.x <= line;
            allRight = allRight && after[j].position.x >= line;
        }
        EXPECT_TRUE(allLeft || allRight) << "triangle " << i / 3 << " lies on one side";
    }
    EXPECT_FLOAT_EQ(areaAfter, areaBefore);

    for (const UIVertex& v : after) {
        if (v.position.x != line) continue;
        EXPECT_EQ(v.color.a, 127) << "the key's own alpha 0.5, truncated";
        EXPECT_EQ(v.color.r, 127) << "255 to 0 halfway, truncated";
        EXPECT_EQ(v.color.g, 255);
        EXPECT_EQ(v.tangent.w, 0);
        EXPECT_EQ(v.uv2, (engine::Vector2{0, 0}));
    }
    EXPECT_EQ(after[2].uv0, (engine::Vector2{0.5f, 0})) << "halfway along the top edge";
    EXPECT_EQ(after[0].color.a, 255);
    EXPECT_EQ(after[7].color.a, 0);
}

TEST_F(GradientTest, LineThroughAVertexSplitsIntoTwoTrianglesSharingIt) {
    SetKeys({{0.5f, 0.5f}});
    VertexHelper vh;
    AddTriangle(vh, At(0, 0), At(64, Height), At(Width, 0));
    std::vector<UIVertex> after = Apply(vh);
    // A line through the apex crosses only the base, so two triangles are enough. Three, as in an
    // ordinary cut, would include one without area.
    ASSERT_EQ(after.size(), 6u);
    const Vector3 onLine{64, Height}, cut{64, 0};
    EXPECT_THAT((std::vector<Vector3>{after[0].position, after[1].position, after[2].position}),
                ::testing::ElementsAre(Vector3{0, 0}, onLine, cut));
    EXPECT_THAT((std::vector<Vector3>{after[3].position, after[4].position, after[5].position}),
                ::testing::ElementsAre(onLine, Vector3{Width, 0}, cut));
}

TEST_F(GradientTest, TrianglesOnlyTouchingTheLineAreCopiedUnchanged) {
    struct Case {
        const char* name;
        UIVertex a, b, c;
    };
    const Case cases[] = {
        {"along an edge", At(64, 0), At(64, Height), At(Width, 0)},
        {"along an edge, other side", At(0, 0), At(64, Height), At(64, 0)},
        {"touching one vertex", At(0, 0), At(64, Height), At(10, Height)},
        {"wholly on one side", At(70, 0), At(80, Height), At(90, 0)},
    };
    // Alpha 1 leaves the colour as it was, so whole vertices can be compared, not just positions.
    SetKeys({{1, 0.5f}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VertexHelper vh;
        AddTriangle(vh, c.a, c.b, c.c);
        EXPECT_EQ(Apply(vh), (std::vector<UIVertex>{c.a, c.b, c.c}));
    }
}

TEST_F(GradientTest, SecondKeyAtTheSameTimeFindsNothingLeftToCut) {
    // Evaluated at t = 0.5 this gradient gives the later key's 0.75; the vertices made on the
    // line belong to the earlier key and take its 0.25.
    SetKeys({{1, 0}, {0.25f, 0.5f}, {0.75f, 0.5f}});
    VertexHelper vh;
    AddQuad(vh, 0, Width);
    std::vector<UIVertex> after = Apply(vh);
    // This is the count a single line gives; a second cut in the same place would add triangles of
    // no area.
    ASSERT_EQ(after.size(), 18u);
    for (const UIVertex& v : after) {
        if (v.position.x != 64) continue;
        EXPECT_EQ(v.color.a, 63) << "made on the first line of the two";
    }
}

TEST_F(GradientTest, VerticesBeyondLeftAndRightTakeTheFirstAndLastKey) {
    // The quad reaches half a width past both ends; the keys cut it at local x 32 and 96.
    SetKeys({{0.25f, 0.25f}, {0.75f, 0.75f}});
    VertexHelper vh;
    AddQuad(vh, -64, Width + 64);
    std::vector<UIVertex> after = Apply(vh);
    // The quad covers t from -0.5 to 1.5, and beyond the end keys their value holds: 0.25 gives 63
    // and 0.75 gives 191. The map also catches a cut at an unplanned x; looking up floats works
    // because these four are exact.
    const std::map<float, int> alphaByX{{-64.0f, 63}, {32.0f, 63}, {96.0f, 191}, {192.0f, 191}};
    for (const UIVertex& v : after) {
        ASSERT_TRUE(alphaByX.contains(v.position.x)) << "unexpected x " << v.position.x;
        EXPECT_EQ(v.color.a, alphaByX.at(v.position.x)) << "at x " << v.position.x;
    }
}

TEST_F(GradientTest, AlphaIsScaledAndTruncated) {
    struct Case {
        uint8_t alpha;
        float keyAlpha;
        uint8_t expected;
    };
    // The product is truncated, not rounded: 255 * 0.5 = 127.5 gives 127. A key alpha outside 0 to
    // 1 must not wrap around in the byte, so 2 gives 255 and -1 gives 0.
    const Case cases[] = {
        {255, 0.5f, 127}, {255, 1, 255}, {200, 0.5f, 100}, {255, 0, 0}, {0, 1, 0},
        {255, 2, 255},    // a damaged key: clamped
        {255, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.alpha) << " x " << c.keyAlpha);
        SetKeys({{c.keyAlpha, 3}}); // line far right of the graphic: every vertex is evaluated
        VertexHelper vh;
        AddQuad(vh, 0, Width, {9, 9, 9, c.alpha}, {9, 9, 9, c.alpha});
        for (const UIVertex& v : Apply(vh)) {
            EXPECT_EQ(v.color.a, c.expected);
            EXPECT_EQ(v.color.r, 9);
        }
    }
}

TEST_F(GradientTest, DamagedSettingsOrMeshStillGiveATriangleList) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float left, right, keyTime, vertexX;
    };
    // With left equal to right the span is zero wide, and NaN is neither less nor greater than any
    // number, so these cases give no plain answer to which side of the line a corner is on.
    const Case cases[] = {
        {"left equals right", ObjectX, ObjectX, 0.5f, 0},
        {"NaN key time", ObjectX, ObjectX + Width, nan, 0},
        {"NaN left", nan, ObjectX + Width, 0.5f, 0},
        {"NaN vertex", ObjectX, ObjectX + Width, 0.5f, nan},
        {"infinite vertex", ObjectX, ObjectX + Width, 0.5f, -std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effect->left = c.left;
        effect->right = c.right;
        SetKeys({{0.5f, c.keyTime}});
        VertexHelper vh;
        AddQuad(vh, 0, Width);
        AddTriangle(vh, At(c.vertexX, 0), At(0, Height), At(Width, 0));
        // Lies wholly right of local x 64 and comes last, so it shows that a damaged triangle
        // before it neither stops the work nor shifts the grouping by three.
        const UIVertex tail[3] = {At(100, 0), At(110, Height), At(120, 0)};
        AddTriangle(vh, tail[0], tail[1], tail[2]);
        effect->ModifyMesh(vh);
        std::vector<UIVertex> after = Stream(vh);
        ASSERT_EQ(after.size() % 3, 0u);
        // Quad, damaged triangle and tail are 4 triangles, so fewer than 12 vertices would mean
        // that one was dropped.
        ASSERT_GE(after.size(), 12u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(after[after.size() - 3 + i].position, tail[i].position) << "the last triangle stays whole";
    }
}

TEST_F(GradientTest, CanvasRebuildShowsTheCutMesh) {
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->referenceResolution = {1000, 1000};
    canvas->SetScreenSize(1000, 1000);
    auto object = std::make_unique<engine::GameObject>("Picture");
    auto* rt = object->AddComponent<engine::RectTransform>();
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({ObjectX, 0});
    rt->SetSizeDelta({Width, Height});
    auto* image = object->AddComponent<engine::Image>();
    auto* picture = object->AddComponent<Gradient>();
    picture->isEnabled = true;
    picture->left = ObjectX;
    picture->right = ObjectX + Width;
    picture->gradient.SetKeys({}, {{1, 0.5f}, {0, 0.75f}});
    root->AddChild(std::move(object));
    effect->SetEnabled(false); // the label's own effect has no graphic

    engine::CanvasUpdater::RebuildGraphics(scene);
    std::vector<UIVertex> mesh = Stream(image->Mesh());
    // The lines lie at local x 64 and 96. The triangle with its upright edge at x 0 ends as 5
    // pieces (2 + 3), the one with it at x 128 as 7 (1 + 6); 12 triangles make 36 vertices.
    EXPECT_EQ(mesh.size(), 36u) << "two lines cross both triangles";
    for (const UIVertex& v : mesh) EXPECT_EQ(v.color.a, v.position.x <= 64 ? 255 : 0) << "at x " << v.position.x;

    picture->isEnabled = false;
    // Marks the image so that the next rebuild makes its mesh again; with the effect off, the
    // plain quad of 4 vertices is back.
    image->SetVerticesDirty();
    engine::CanvasUpdater::RebuildGraphics(scene);
    EXPECT_EQ(image->Mesh().currentVertCount(), 4);
}

} // namespace
} // namespace game
