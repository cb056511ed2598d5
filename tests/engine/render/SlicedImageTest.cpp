#include <gmock/gmock.h>

#include "RenderScene.h"

namespace engine::testing {
namespace {

// An 8 x 8 picture: a 2-texel red frame around a green middle.
Bitmap FramedPicture() {
    Bitmap b = SolidBitmap(8, 8, {255, 0, 0, 255});
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) {
            uint8_t* p = b.PixelAt(x, y);
            p[0] = 0, p[1] = 255;
        }
    return b;
}

class SlicedImageTest : public RenderScene {
protected:
    Image* AddSliced(float w, float h) {
        PictureCache::Instance().Put("frame.png", FramedPicture());
        Image* image = AddImage(root, "Frame", 0, 0, w, h, Color::White());
        image->SetSprite("frame.png");
        image->SetType(Image::Type::Sliced);
        image->SetBorder({2, 2, 2, 2});
        CanvasUpdater::RebuildGraphics(scene);
        return image;
    }
};

TEST_F(SlicedImageTest, NineCellsKeepTheBordersAndStretchTheMiddle) {
    const VertexHelper& mesh = AddSliced(20, 10)->Mesh();
    ASSERT_EQ(mesh.currentVertCount(), 36);
    ASSERT_EQ(mesh.currentIndexCount(), 54);
    const float xs[4] = {0, 2, 18, 20}, ys[4] = {0, 2, 8, 10};
    const float us[4] = {0, 0.25f, 0.75f, 1}, vs[4] = {1, 0.75f, 0.25f, 0}; // v runs down the picture
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            int first = (row * 3 + col) * 4; // bottom-left, top-left, top-right, bottom-right
            UIVertex bottomLeft, topRight;
            mesh.PopulateUIVertex(bottomLeft, first);
            mesh.PopulateUIVertex(topRight, first + 2);
            SCOPED_TRACE(::testing::Message() << "cell row " << row << " col " << col);
            EXPECT_FLOAT_EQ(bottomLeft.position.x, xs[col]);
            EXPECT_FLOAT_EQ(bottomLeft.position.y, ys[row]);
            EXPECT_FLOAT_EQ(topRight.position.x, xs[col + 1]);
            EXPECT_FLOAT_EQ(topRight.position.y, ys[row + 1]);
            EXPECT_FLOAT_EQ(bottomLeft.uv0.x, us[col]);
            EXPECT_FLOAT_EQ(bottomLeft.uv0.y, vs[row]);
            EXPECT_FLOAT_EQ(topRight.uv0.x, us[col + 1]);
            EXPECT_FLOAT_EQ(topRight.uv0.y, vs[row + 1]);
        }
}

TEST_F(SlicedImageTest, DrawsAFrameOfBorderWidthAroundTheStretchedMiddle) {
    AddSliced(20, 10);
    target.Draw(scene, Color::Black());
    const Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};
    struct Probe { int x, y; Color32 expected; };
    const Probe probes[] = {
        {0, 0, red}, {1, 1, red}, {19, 9, red}, {10, 1, red}, {10, 8, red}, {1, 5, red}, {18, 5, red},
        {2, 2, green}, {10, 5, green}, {17, 7, green}, {20, 5, black}, {10, 10, black},
    };
    for (const Probe& p : probes) EXPECT_EQ(At(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;
}

TEST_F(SlicedImageTest, MissingPictureDrawsAPlainRectangle) {
    Image* image = AddImage(root, "Missing", 0, 0, 6, 6, Color(0, 0, 1));
    image->SetSprite("no/such/picture.png");
    ::testing::internal::CaptureStderr();
    CanvasUpdater::RebuildGraphics(scene);
    image->mainTexture();
    std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(messages, ::testing::HasSubstr("no/such/picture.png"));
    target.Draw(scene, Color::Black());
    EXPECT_EQ(At(3, 3), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(image->Mesh().currentVertCount(), 4);
}

} // namespace
} // namespace engine::testing
