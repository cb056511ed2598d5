#include <gmock/gmock.h>

#include <cmath>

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

// The nine cells of a sliced image placed at fractions of a pixel still meet: no column or row
// of background between them (once seen as a thin dark line across message bubbles at the
// window's scale 0.5).
TEST_F(SlicedImageTest, CellsAtFractionalPlacesLeaveNoGapBetweenThem) {
    struct Place { float x, y, w, h, border; };
    const Place places[] = {{0.3f, 0.3f, 20.4f, 10.4f, 2.4f}, {0.5f, 0.5f, 20.5f, 10.5f, 2.5f},
                            {1.7f, 2.6f, 21.3f, 9.7f, 2.6f}, {0.45f, 0.45f, 30.1f, 12.9f, 3.45f},
                            {2.2f, 1.4f, 17.6f, 11.5f, 2.4f}};
    PictureCache::Instance().Put("solid.png", SolidBitmap(8, 8, {0, 255, 0, 255}));
    for (const Place& p : places) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y << " " << p.w << " x " << p.h << " border " << p.border);
        Image* image = AddImage(root, "Solid", p.x, p.y, p.w, p.h, Color::White());
        image->SetSprite("solid.png");
        image->SetType(Image::Type::Sliced);
        image->SetBorder({p.border, p.border, p.border, p.border});
        Render();
        // Every pixel wholly inside the image is covered by some cell.
        for (int y = static_cast<int>(std::ceil(p.y)); y + 1 <= static_cast<int>(p.y + p.h); ++y)
            for (int x = static_cast<int>(std::ceil(p.x)); x + 1 <= static_cast<int>(p.x + p.w); ++x)
                ASSERT_EQ(At(x, y), (Color32{0, 255, 0, 255})) << "a gap at " << x << "," << y;
        Destroy(image->gameObject());
        scene.FlushDestroyed();
    }
}

// A pill whose borders meet (an 8-texel picture with borders of 4 + 4, stretched taller) has
// no texels between them: its middle takes the texel row where they meet, not a white bar.
TEST_F(SlicedImageTest, BordersThatMeetStretchTheRowWhereTheyMeet) {
    Bitmap pill = SolidBitmap(8, 8, {0, 0, 255, 255});
    PictureCache::Instance().Put("pill.png", pill);
    Image* image = AddImage(root, "Pill", 0, 0, 20, 24, Color::White());
    image->SetSprite("pill.png");
    image->SetType(Image::Type::Sliced);
    image->SetBorder({4, 4, 4, 4});
    Render();
    for (int y = 0; y < 24; ++y)
        for (int x : {1, 10, 18}) ASSERT_EQ(At(x, y), (Color32{0, 0, 255, 255})) << "at " << x << "," << y;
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
