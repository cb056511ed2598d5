// What the renderer leaves out: graphics that cannot colour a pixel, and whole frames that did
// not change since the last one drawn.
#include <gtest/gtest.h>

#include "RenderScene.h"
#include "engine/ui/CanvasGroup.h"

namespace engine {
namespace {

using testing::RenderScene;
using testing::SolidBitmap;

class RendererSkippingTest : public RenderScene {
protected:
    bool DrawIfChanged() {
        CanvasUpdater::RebuildGraphics(scene);
        return target.renderer().DrawIfChanged(scene, Color::Black());
    }
};

TEST_F(RendererSkippingTest, GraphicsThatCannotColourAPixelAreNotDrawnNorUploaded) {
    PictureCache::Instance().Put("splash.png", SolidBitmap(4, 4, {255, 255, 255, 255}));
    Image* splash = AddImage(root, "Splash", 0, 0, 20, 20, Color(1, 1, 1, 0)); // colour alpha 0
    splash->SetSprite("splash.png");
    AddImage(root, "Title", 20, 0, 20, 20, Color(1, 0, 0, 0.001f));           // rounds to alpha 0
    GameObject* faded = AddBox(root, "Faded", 40, 0, 20, 20);
    faded->AddComponent<CanvasGroup>()->alpha = 0;
    AddImage(faded, "UnderFadedGroup", 0, 0, 20, 20, Color(0, 1, 0));
    AddImage(root, "Visible", 0, 30, 10, 10, Color(0, 0, 1));
    Render();
    const RenderStats& stats = target.renderer().stats();
    EXPECT_EQ(stats.Graphics, 1);
    EXPECT_EQ(stats.Culled, 3);
    EXPECT_EQ(stats.TextureUploads, 0) << "a transparent picture is never uploaded";

    splash->SetColor(Color(1, 1, 1, 1));
    Render();
    EXPECT_EQ(target.renderer().stats().Graphics, 2);
    EXPECT_EQ(target.renderer().stats().TextureUploads, 1);
}

TEST_F(RendererSkippingTest, UnchangedFramesAreNotDrawnAgainAndAnyVisibleChangeIsDrawn) {
    Image* box = AddImage(root, "Box", 0, 0, 10, 10, Color(1, 0, 0));
    EXPECT_TRUE(DrawIfChanged()) << "the first frame";
    EXPECT_FALSE(DrawIfChanged());
    EXPECT_FALSE(DrawIfChanged());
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
             changed.Version = 2;
             PictureCache::Instance().Put("pic.png", changed);
         }},
        {"hidden", [&] { box->gameObject()->SetActive(false); }},
    };
    PictureCache::Instance().Put("pic.png", SolidBitmap(2, 2, {255, 0, 0, 255}));
    for (const Change& c : changes) {
        c.apply();
        EXPECT_TRUE(DrawIfChanged()) << c.what;
        EXPECT_FALSE(DrawIfChanged()) << "and then rests: " << c.what;
    }
    target.renderer().Invalidate();
    EXPECT_TRUE(DrawIfChanged()) << "after an expose";
}

TEST_F(RendererSkippingTest, ReleasedPictureTakesItsTextureAlong) {
    PictureCache::Instance().Put("big.png", SolidBitmap(8, 8, {255, 0, 0, 255}));
    AddImage(root, "Picture", 0, 0, 8, 8, Color(1, 1, 1))->SetSprite("big.png");
    Render();
    ASSERT_EQ(target.renderer().textureCount(), 1u);
    PictureCache::Instance().Release("big.png");
    EXPECT_EQ(target.renderer().textureCount(), 0u);
}

} // namespace
} // namespace engine
