#pragma once
// A small hand-built UI scene drawn on an offscreen target at one pixel per layout unit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/PictureCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasUpdater.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::testing {

inline Bitmap SolidBitmap(int w, int h, Color32 c) {
    Bitmap b;
    b.Width = w;
    b.Height = h;
    b.Pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.PixelAt(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    b.Version = 1;
    return b;
}

class RenderScene : public ::testing::Test {
protected:
    static constexpr int Width = 64;
    static constexpr int Height = 48;

    void SetUp() override {
        root = scene.CreateRoot("Canvas");
        root->AddComponent<RectTransform>();
        canvas = root->AddComponent<Canvas>();
        canvas->referenceResolution = {Width, Height};
        canvas->SetScreenSize(Width, Height);
        std::string error;
        ASSERT_TRUE(target.Create(Width, Height, &error)) << error;
    }
    void TearDown() override { PictureCache::Instance().Clear(); }

    // A child at (x, y) from the canvas's bottom-left, of size w x h, pivot at its bottom-left.
    GameObject* AddBox(GameObject* parent, const std::string& name, float x, float y, float w, float h) {
        auto object = std::make_unique<GameObject>(name);
        auto* rt = object->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({x, y});
        rt->SetSizeDelta({w, h});
        return parent->AddChild(std::move(object));
    }
    Image* AddImage(GameObject* parent, const std::string& name, float x, float y, float w, float h, Color c) {
        auto* image = AddBox(parent, name, x, y, w, h)->AddComponent<Image>();
        image->SetColor(c);
        return image;
    }
    void Render(Color clear = Color::Black()) {
        CanvasUpdater::RebuildGraphics(scene);
        target.Draw(scene, clear);
    }
    // A pixel by layout position (y up from the bottom), one unit per pixel.
    Color32 At(int x, int yUp) { return target.PixelAt(x, Height - 1 - yUp); }

    Scene scene;
    GameObject* root = nullptr;
    Canvas* canvas = nullptr;
    OffscreenTarget target;
};

} // namespace engine::testing
