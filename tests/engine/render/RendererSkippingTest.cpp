// What the renderer leaves out: graphics that cannot colour a pixel, and whole frames that did
// not change since the last one drawn.
#include <gtest/gtest.h>

#include <functional>

#include "RenderScene.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {
namespace {

using testing::RenderScene;
using testing::SolidBitmap;

// Fades the left half of its graphic's quad out, as a band that is still opening leaves most of
// its mesh: the quad becomes a transparent quad, a transparent triangle and a quad fading from
// left to right.
class HalfFade final : public ComponentBase<HalfFade, BaseMeshEffect> {
public:
    static constexpr const char* StaticTypeName() { return "HalfFade"; }
    // Expects a plain quad of four vertices. They are copied first, because Clear empties the
    // helper. Vertices 0 to 3 then form the transparent left half and 4 to 7 the fading right
    // half.
    void ModifyMesh(VertexHelper& vh) override {
        std::vector<UIVertex> quad = vh.Vertices(); // bottom-left, top-left, top-right, bottom-right
        UIVertex middleBottom = quad[0], middleTop = quad[1];
        // Both middle points start as copies of the left corners, so only x has to change:
        // halfway, or 20 on a quad from 0 to 40.
        middleBottom.position.x = middleTop.position.x = (quad[0].position.x + quad[3].position.x) / 2;
        vh.Clear();
        // Goes by value, so setting alpha to 0 here leaves the corners used further down
        // untouched.
        for (UIVertex v : {quad[0], quad[1], middleTop, middleBottom}) {
            v.color.a = 0;
            vh.AddVert(v);
        }
        vh.AddTriangle(0, 1, 2);
        vh.AddTriangle(2, 3, 0);
        vh.AddTriangle(0, 1, 2); // and a lone triangle, which is no quad
        quad[2].color.a = quad[3].color.a = 255;
        // Transparent in the middle and opaque on the right: these triangles have some visible
        // corners and must be kept.
        middleBottom.color.a = middleTop.color.a = 0;
        for (const UIVertex& v : {middleBottom, middleTop, quad[2], quad[3]}) vh.AddVert(v);
        vh.AddTriangle(4, 5, 6);
        vh.AddTriangle(6, 7, 4);
    }
};

class RendererSkippingTest : public RenderScene {
protected:
    bool DrawIfChanged() {
        // The graphics are rebuilt first, so that the comparison with the last frame sees changes
        // made to the components since then.
        CanvasUpdater::RebuildGraphics(scene);
        return target.renderer().DrawIfChanged(scene, Color::Black());
    }
};

TEST_F(RendererSkippingTest, GraphicsThatCannotColourAPixelAreNotDrawnNorUploaded) {
    PictureCache::Instance().Put("splash.png", SolidBitmap(4, 4, {255, 255, 255, 255}));
    Image* splash = AddImage(root, "Splash", 0, 0, 20, 20, Color(1, 1, 1, 0)); // colour alpha 0
    splash->SetSprite("splash.png");
    // 0.001 of 255 is about 0.26, which gives 0 in a byte.
    AddImage(root, "Title", 20, 0, 20, 20, Color(1, 0, 0, 0.001f));           // rounds to alpha 0
    GameObject* faded = AddBox(root, "Faded", 40, 0, 20, 20);
    // The image below is opaque by its own colour; only the group above it makes it invisible.
    faded->AddComponent<CanvasGroup>()->alpha = 0;
    AddImage(faded, "UnderFadedGroup", 0, 0, 20, 20, Color(0, 1, 0));
    AddImage(root, "Visible", 0, 30, 10, 10, Color(0, 0, 1));
    Render();
    const RenderStats& stats = target.renderer().stats();
    EXPECT_EQ(stats.Graphics, 1);
    EXPECT_EQ(stats.Culled, 3);
    // The one visible image has no sprite, so any upload would come from the transparent splash.
    EXPECT_EQ(stats.TextureUploads, 0) << "a transparent picture is never uploaded";

    splash->SetColor(Color(1, 1, 1, 1));
    Render();
    EXPECT_EQ(target.renderer().stats().Graphics, 2);
    // The upload was only put off: it happens in the first frame that shows the picture.
    EXPECT_EQ(target.renderer().stats().TextureUploads, 1);
}

TEST_F(RendererSkippingTest, TrianglesTransparentInEveryCornerAreNotHandedToSdl) {
    Image* band = AddImage(root, "Band", 0, 0, 40, 20, Color(1, 1, 1));
    band->gameObject()->AddComponent<HalfFade>();
    Render();
    // The mesh has 15 indices. Nine belong to the three fully transparent triangles, which leaves
    // the two of the fading half.
    EXPECT_EQ(target.renderer().stats().Indices, 6) << "only the fading half";
    EXPECT_EQ(At(5, 10), (Color32{0, 0, 0, 255})) << "the transparent half shows what lies under it";
    // The fade runs from x 20 to 40, so x 38 is about nine tenths along, with red near 230 over
    // black.
    EXPECT_GT(At(38, 10).r, 200) << "the opaque end of the fade";
}

TEST_F(RendererSkippingTest, WhatAnOpaqueGraphicCoveringTheTargetHidesIsNotDrawn) {
    AddImage(root, "Feed", 0, 0, 30, 30, Color(1, 0, 0));
    AddImage(root, "Bubble", 10, 10, 10, 10, Color(0, 1, 0));
    // Reaches 5 units past every edge of the target. It is added after Feed and Bubble and before
    // Caption, so it hides the first two and lies under the third.
    Image* cover = AddImage(root, "Cover", -5, -5, Width + 10, Height + 10, Color(0, 0, 1));
    AddImage(root, "Caption", 2, 2, 6, 6, Color(1, 1, 1));
    Render();
    EXPECT_EQ(target.renderer().stats().Covered, 2);
    EXPECT_EQ(target.renderer().stats().Graphics, 2);
    // This point lies in Feed, Bubble and Cover alike, and the cover's blue is what shows.
    EXPECT_EQ(At(12, 12), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(At(4, 4), (Color32{255, 255, 255, 255}));

    Bitmap seeThrough = SolidBitmap(2, 2, {0, 0, 255, 255});
    // One transparent pixel out of four is enough for the picture to hide nothing.
    seeThrough.PixelAt(1, 1)[3] = 0;
    struct Case { const char* what; std::function<void()> apply; };
    // The rows build on each other. Each later row first undoes the reason before it, by an opaque
    // colour or by taking the picture away, so that a single reason is left at a time.
    const Case hidesNothing[] = {
        {"translucent colour", [&] { cover->SetColor(Color(0, 0, 1, 0.5f)); }},
        {"picture with a transparent pixel", [&] {
             cover->SetColor(Color(1, 1, 1));
             PictureCache::Instance().Put("glass.png", seeThrough);
             cover->SetSprite("glass.png");
         }},
        {"short of the edge", [&] {
             cover->SetSprite("");
             // Starting at x -5, a width of 63 ends at 58, short of the target's 64; the height
             // still covers it.
             cover->rectTransform()->SetSizeDelta({Width - 1.0f, Height + 10.0f});
         }},
    };
    for (const Case& c : hidesNothing) {
        c.apply();
        Render();
        EXPECT_EQ(target.renderer().stats().Covered, 0) << c.what;
        EXPECT_EQ(target.renderer().stats().Graphics, 4) << c.what;
    }
}

TEST_F(RendererSkippingTest, UnchangedFramesAreNotDrawnAgainAndAnyVisibleChangeIsDrawn) {
    Image* box = AddImage(root, "Box", 0, 0, 10, 10, Color(1, 0, 0));
    EXPECT_TRUE(DrawIfChanged()) << "the first frame";
    EXPECT_FALSE(DrawIfChanged());
    EXPECT_FALSE(DrawIfChanged());
    // Only the two draws that returned false count as skipped.
    EXPECT_EQ(target.renderer().skippedFrames(), 2u);

    struct Change { const char* what; std::function<void()> apply; };
    const Change changes[] = {
        {"colour", [&] { box->SetColor(Color(0, 1, 0)); }},
        {"moved", [&] { box->rectTransform()->SetAnchoredPosition({3, 0}); }},
        {"tint", [&] { box->SetTint(Color(0.5f, 0.5f, 0.5f)); }},
        {"new graphic", [&] { AddImage(root, "New", 20, 20, 5, 5, Color(1, 1, 1)); }},
        {"picture", [&] { box->SetSprite("pic.png"); }},
        {"picture's pixels", [&] {
             Bitmap changed = SolidBitmap(2, 2, {0, 0, 255, 255});
             // Differs from the Version 1 that SolidBitmap gave the first picture of this name.
             changed.Version = 2;
             PictureCache::Instance().Put("pic.png", changed);
         }},
        {"hidden", [&] { box->gameObject()->SetActive(false); }},
    };
    // Put before the loop runs the changes, so the "picture" row finds it in the cache.
    PictureCache::Instance().Put("pic.png", SolidBitmap(2, 2, {255, 0, 0, 255}));
    for (const Change& c : changes) {
        c.apply();
        EXPECT_TRUE(DrawIfChanged()) << c.what;
        // A change may cause one draw only; a second one would mean the renderer had not taken
        // note of the new state.
        EXPECT_FALSE(DrawIfChanged()) << "and then rests: " << c.what;
    }
    // Nothing in the scene has changed since the last check, so only this call can bring about the
    // draw.
    target.renderer().Invalidate();
    EXPECT_TRUE(DrawIfChanged()) << "after an expose";
}

TEST_F(RendererSkippingTest, ReleasedPictureTakesItsTextureAlong) {
    PictureCache::Instance().Put("big.png", SolidBitmap(8, 8, {255, 0, 0, 255}));
    AddImage(root, "Picture", 0, 0, 8, 8, Color(1, 1, 1))->SetSprite("big.png");
    Render();
    ASSERT_EQ(target.renderer().textureCount(), 1u);
    PictureCache::Instance().Release("big.png");
    // The texture is gone straight after Release, with no frame drawn in between.
    EXPECT_EQ(target.renderer().textureCount(), 0u);
}

} // namespace
} // namespace engine
