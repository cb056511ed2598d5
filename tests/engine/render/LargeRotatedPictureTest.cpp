// A full-screen picture turned by 90 degrees: SDL's software triangle path overflows on such
// large textured triangles and reads outside the texture, so the renderer draws them as a grid.
#include <gtest/gtest.h>

#include "RenderScene.h"
#include "engine/platform/Runtime.h"

namespace {

using namespace engine;

TEST(LargeRotatedPictureTest, DrawsTurnedByNinetyDegreesWithoutReadingOutsideTheTexture) {
    PictureCache::Instance().Put("test/large.png", engine::testing::SolidBitmap(2048, 1152, {200, 40, 40, 255}));
    Scene scene;
    GameObject* root = scene.CreateRoot("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto picture = std::make_unique<GameObject>("Picture");
    auto* rt = picture->AddComponent<RectTransform>();
    rt->SetSizeDelta({1920, 1080});
    rt->SetRotation(90);
    picture->AddComponent<Image>()->SetSprite("test/large.png");
    root->AddChild(std::move(picture));
    Runtime runtime(scene);
    runtime.SetScreenSize(540, 960);
    runtime.RunFrame(1 / 60.0f, {});

    OffscreenTarget target;
    std::string error;
    ASSERT_TRUE(target.Create(540, 960, &error)) << error;
    target.Draw(scene, {0, 0, 0, 1});
    EXPECT_GT(target.renderer().stats().Vertices, 4) << "drawn as a grid of smaller quads";
    for (auto [x, y] : {std::pair{270, 480}, {20, 40}, {520, 920}}) {
        Color32 c = target.PixelAt(x, y);
        EXPECT_EQ(c.r, 200) << x << "," << y;
        EXPECT_EQ(c.g, 40) << x << "," << y;
    }
}

} // namespace
