// A decoded picture shown turned by quarter turns (a landscape comic on a portrait screen): the
// software renderer copies it from a turned texture as one rectangle, and the result must look
// as the triangle path draws the same picture from its upright texture.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "RenderScene.h"
#include "engine/render/detail/TextureCache.h"

namespace {

using namespace engine;

// 24 x 12 in four quarters: red, green above; blue, white below.
Bitmap QuarteredPicture(bool withTexturePixelsMadeAhead) {
    Bitmap picture = engine::testing::SolidBitmap(24, 12, {255, 0, 0, 255});
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            uint8_t* p = picture.PixelAt(x, y);
            bool right = x >= 12, bottom = y >= 6;
            Color32 c = !bottom ? (right ? Color32{0, 255, 0, 255} : Color32{255, 0, 0, 255})
                                : (right ? Color32{255, 255, 255, 255} : Color32{0, 0, 255, 255});
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    picture.IsOpaque = true;
    if (withTexturePixelsMadeAhead) { // as the decoder thread leaves a decoded picture
        detail::MakeTexturePixels(picture, picture.TexturePixels);
        picture.TexturePixelsVersion = picture.Version;
    }
    return picture;
}

class TurnedPictureTest : public engine::testing::RenderScene, public ::testing::WithParamInterface<float> {
protected:
    void TearDown() override {
        PictureCache::Instance().SetWaitsForPending(true);
        RenderScene::TearDown();
    }

    // The picture centred on the target, turned by the test's angle.
    void Show(const std::string& path) {
        Image* image = AddImage(root, "Picture", 32, 24, 24, 12, Color::White());
        image->rectTransform()->SetPivot({0.5f, 0.5f});
        image->rectTransform()->SetRotation(GetParam());
        image->SetSprite(path);
    }

    std::vector<Color32> Pixels() {
        std::vector<Color32> pixels;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) pixels.push_back(target.PixelAt(x, y));
        return pixels;
    }
};

TEST_P(TurnedPictureTest, ATurnedCopyDrawsWhatTheTrianglePathDraws) {
    PictureCache::Instance().Put("test/plain.png", QuarteredPicture(false));
    Show("test/plain.png");
    Render();
    EXPECT_EQ(target.renderer().stats().FastQuads, 0) << "no pixels made ahead: drawn upright by triangles";
    std::vector<Color32> byTriangles = Pixels();

    scene.Roots().front()->Children().front()->GetComponent<Image>()->SetSprite("test/ahead.png");
    PictureCache::Instance().Put("test/ahead.png", QuarteredPicture(true));
    Render();
    EXPECT_EQ(target.renderer().stats().FastQuads, 1) << "copied from a turned texture";
    std::vector<Color32> byCopy = Pixels();

    // Inside each quarter, away from the edges where sampling may differ by a texel, the two agree.
    int compared = 0;
    for (int y = 14; y < 34; ++y)
        for (int x = 22; x < 42; ++x) {
            auto [cx, cy] = std::pair{x - 32, y - 24};
            if (std::abs(cx) <= 1 || std::abs(cy) <= 1) continue; // the quarters' own edges
            const Color32 a = byTriangles[static_cast<size_t>(y * Width + x)], b = byCopy[static_cast<size_t>(y * Width + x)];
            if (a.r == 0 && a.g == 0 && a.b == 0) continue; // outside the picture
            ++compared;
            EXPECT_TRUE(std::abs(a.r - b.r) < 8 && std::abs(a.g - b.g) < 8 && std::abs(a.b - b.b) < 8)
                << "at " << x << "," << y << ": triangles " << int(a.r) << "," << int(a.g) << "," << int(a.b)
                << " copy " << int(b.r) << "," << int(b.g) << "," << int(b.b);
        }
    EXPECT_GT(compared, 100);
}

TEST_P(TurnedPictureTest, AWindowDrawsNothingUntilTheTurnIsReadyThenThePicture) {
    PictureCache::Instance().SetWaitsForPending(false); // as the window runs
    PictureCache::Instance().Put("test/ahead.png", QuarteredPicture(true));
    Show("test/ahead.png");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        Render();
        if (target.renderer().stats().FastQuads == 1) break;
        EXPECT_EQ(At(32, 24).r + At(32, 24).g + At(32, 24).b, 0) << "nothing drawn while the turn is under way";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < giveUp);
    EXPECT_EQ(target.renderer().stats().FastQuads, 1);
    EXPECT_GT(target.renderer().stats().TextureUploads, 0);
}

INSTANTIATE_TEST_SUITE_P(QuarterTurns, TurnedPictureTest, ::testing::Values(90.0f, 180.0f, 270.0f, -90.0f));

} // namespace

namespace {

// A picture reaching past the target is cut to what shows before SDL copies it; every pixel
// still shows the texel it stands over.
class CroppedPictureTest : public engine::testing::RenderScene {};

TEST_F(CroppedPictureTest, APicturePastTheTargetsEdgesShowsTheTexelsItStandsOver) {
    // 100 x 10 texels, each column's red its index.
    Bitmap picture = engine::testing::SolidBitmap(100, 10, {0, 0, 0, 255});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x) picture.PixelAt(x, y)[0] = static_cast<uint8_t>(x);
    PictureCache::Instance().Put("test/columns.png", std::move(picture));
    struct Case {
        float x, width; // on the 64-wide target
    };
    Image* image = AddImage(root, "Picture", 0, 10, 100, 30, Color::White());
    image->SetSprite("test/columns.png");
    for (Case c : {Case{-30, 200}, Case{-75, 150}, Case{20, 100}, Case{-10, 300}}) {
        image->rectTransform()->SetAnchoredPosition({c.x, 10});
        image->rectTransform()->SetSizeDelta({c.width, 30});
        Render();
        EXPECT_EQ(target.renderer().stats().FastQuads, 1);
        const float texelsPerPixel = 100 / c.width;
        for (int x = 0; x < Width; ++x) {
            float texel = (static_cast<float>(x) + 0.5f - c.x) * texelsPerPixel;
            if (texel < 1 || texel > 99) continue;
            EXPECT_NEAR(At(x, 20).r, texel, 1.01 + texelsPerPixel) << "pixel " << x << " of the picture at " << c.x << ", " << c.width << " wide";
        }
    }
}

} // namespace
