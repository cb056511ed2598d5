// The demo scene drawn headless: the labels (Latin and Cyrillic) leave ink inside their
// rectangles and the background between them stays clean. No golden image: renderers differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/PictureCache.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneLoader.h"
#include "engine/text/TextSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace engine;

// Loads the demo scene, runs one frame and draws it offscreen, then counts the pixels in chosen
// boxes that differ from the background. The fixture's SetUp loads the font and registers the
// component types before it reads the scene file, and runs the frame before it draws. BoxOf turns
// a label's layout rectangle into a pixel box with both corners included, and InkIn does the
// counting.
struct PixelBox {
    int x0, y0, x1, y1;
};

class DemoSceneRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RELAY_ASSETS must be set in the environment, since the path is built straight from it.
        std::filesystem::path assets = std::getenv("RELAY_ASSETS");
        std::string error;
        ASSERT_TRUE(TextSystem::Instance().LoadDefaultFont(assets, &error)) << error;
        PictureCache::Instance().SetAssetsFolder(assets);
        RegisterEngineComponents();
        auto loadError = LoadSceneFile(scene, assets / "scene" / "demo.json");
        ASSERT_FALSE(loadError) << *loadError;
        runtime = std::make_unique<Runtime>(scene);
        // Set before the frame runs, so that the layout and the canvas scale BoxOf reads belong to
        // this size.
        runtime->SetScreenSize(Width, Height);
        runtime->RunFrame(1 / 60.0f, {});
        ASSERT_TRUE(target.Create(Width, Height, &error)) << error;
        target.Draw(scene, {0, 0, 0, 1});
    }

    PixelBox BoxOf(const char* path) {
        RectTransform* rt = scene.FindPath(path)->rectTransform();
        float scale = runtime->mainCanvas()->scaleFactor();
        Rect r = rt->rect();
        Matrix2D m = rt->worldMatrix();
        Vector2 low = m.Apply({r.x, r.y}), high = m.Apply({r.x + r.width, r.y + r.height});
        // Layout y points up and pixel rows run down, so the upper edge gives y0. One pixel is
        // taken off each side to leave out the edges: at scale 1, y from 800 to 900 becomes rows
        // 61 to 159. Two corners are enough only while the label is not rotated.
        return {static_cast<int>(low.x * scale) + 1, static_cast<int>(Height - high.y * scale) + 1,
                static_cast<int>(high.x * scale) - 1, static_cast<int>(Height - low.y * scale) - 1};
    }

    // Pixels that are not the background colour.
    int InkIn(PixelBox b) {
        // Taken close to the top left corner, where the scene must leave the background bare.
        Color32 background = target.PixelAt(2, 2);
        int ink = 0;
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x) {
                Color32 c = target.PixelAt(x, y);
                // The differences of the three channels are added up: 20 in each makes 60 and does
                // not count yet, which leaves out faint traces.
                if (std::abs(c.r - background.r) + std::abs(c.g - background.g) + std::abs(c.b - background.b) > 60) ++ink;
            }
        return ink;
    }

    static constexpr int Width = 540;
    static constexpr int Height = 960;
    Scene scene;
    // Works on scene, so it is declared after it and destroyed before it.
    std::unique_ptr<Runtime> runtime;
    OffscreenTarget target;
};

TEST_F(DemoSceneRenderTest, LabelsHaveInkAndTheGapsBetweenThemDoNot) {
    PixelBox title = BoxOf("Canvas/Title");
    PixelBox greeting = BoxOf("Canvas/Greeting");
    EXPECT_GT(InkIn(title), 200) << "the Latin title is drawn";
    EXPECT_GT(InkIn(greeting), 300) << "the Cyrillic greeting is drawn";
    PixelBox gap{title.x0, title.y1 + 2, title.x1, greeting.y0 - 2};
    // An empty box would hold no ink either, and the next check would then pass without looking at
    // anything.
    ASSERT_LT(gap.y0, gap.y1);
    EXPECT_EQ(InkIn(gap), 0) << "nothing is drawn between the two labels";
    // Reaches 100 pixels into the title's own rectangle, so the text has to be centred and leave
    // that much room.
    PixelBox leftOfTitle{2, title.y0, title.x0 + 100, title.y1};
    EXPECT_EQ(InkIn(leftOfTitle), 0) << "the centred title leaves its left side clean";
}

} // namespace
