/*
 * Checks the renderer end to end: each test builds a small UI tree under the fixture's root,
 * renders it to an offscreen target, then reads back pixels and the draw statistics. Pixels show
 * what came out; the statistics show which route the work took, such as batching, culling, uploads
 * or the fast quad path, which pixels alone can't tell apart. At counts y up from the bottom as
 * layout does, while target.PixelAt counts rows down from the top. Tests that need an unusual mesh
 * edit it after Render has filled it, then call target.Draw to draw the edited version.
 */
#include "engine/render/Renderer.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "RenderScene.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"

namespace engine::testing {
namespace {

constexpr Color32 Black{0, 0, 0, 255};
constexpr Color32 Red{255, 0, 0, 255};
constexpr Color32 Green{0, 255, 0, 255};

// Channels are widened to int before subtracting, so 0 against 255 gives 255 instead of wrapping.
// The tolerance is inclusive, and 0 demands an exact match.
MATCHER_P2(IsNear, expected, tolerance, "") {
    auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    return near(arg.r, expected.r) && near(arg.g, expected.g) && near(arg.b, expected.b) && near(arg.a, expected.a);
}

class RendererTest : public RenderScene {};

TEST_F(RendererTest, DrawsImagesWhereTheyAreWithGroupAlphaAndMaskClipping) {
    AddImage(root, "Corner", 0, 0, 8, 8, Color(1, 0, 0));
    GameObject* faded = AddBox(root, "Faded", 32, 0, 16, 16);
    // The group's alpha has to reach the child: green at 0.5 over black is 255 * 0.5 = 127.5,
    // which the probe expects as 128 within 1.
    faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
    AddImage(faded, "Inside", 0, 0, 16, 16, Color(0, 1, 0));
    GameObject* mask = AddBox(root, "Mask", 0, 24, 16, 16);
    // The mask spans x 0 to 16. ClippedHalf spans 12 to 20, so the probe at x 14 is green and the
    // one at 17 black; Outside starts at 30 and never meets the mask.
    mask->AddComponent<RectMask>();
    AddImage(mask, "Visible", 0, 0, 8, 8, Color(1, 0, 0));
    AddImage(mask, "ClippedHalf", 12, 0, 8, 8, Color(0, 1, 0));   // reaches 4 units past the mask
    AddImage(mask, "Outside", 30, 0, 8, 8, Color(1, 1, 1));       // wholly outside
    Render();

    struct Probe { int x, y; Color32 expected; const char* what; };
    const Probe probes[] = {
        {0, 0, Red, "corner image, first pixel"},
        {7, 7, Red, "corner image, last pixel"},
        {8, 0, Black, "right of the corner image"},
        {0, 8, Black, "above the corner image"},
        {40, 8, {0, 128, 0, 255}, "green at half alpha over black"},
        {31, 8, Black, "left of the faded group"},
        {2, 26, Red, "inside the mask"},
        {14, 26, Green, "clipped image, inside part"},
        {17, 26, Black, "clipped image, part past the mask"},
        {33, 26, Black, "image wholly outside the mask"},
    };
    for (const Probe& p : probes) EXPECT_THAT(At(p.x, p.y), IsNear(p.expected, 1)) << p.what;
    // Only the wholly outside image counts as culled; the half-clipped one must still be drawn.
    EXPECT_EQ(target.renderer().stats().Culled, 1); // "Outside" never reaches SDL
}

TEST_F(RendererTest, SkipsInactiveDisabledAndDestroyedObjectsAndRootsWithoutCanvas) {
    AddImage(root, "Hidden", 0, 0, 8, 8, Color(1, 0, 0))->gameObject()->SetActive(false);
    AddImage(root, "Disabled", 10, 0, 8, 8, Color(1, 0, 0))->SetEnabled(false);
    GameObject* doomed = AddImage(root, "Doomed", 20, 0, 8, 8, Color(1, 0, 0))->gameObject();
    scene.Destroy(doomed);
    GameObject* loose = scene.CreateRoot("NoCanvas");
    loose->AddComponent<RectTransform>();
    AddImage(loose, "Orphan", 30, 0, 8, 8, Color(1, 0, 0));
    Render();
    // Each x is two pixels into one of the four boxes, which start at 0, 10, 20 and 30.
    for (int x : {2, 12, 22, 32}) EXPECT_THAT(At(x, 2), IsNear(Black, 0)) << "x " << x;
    EXPECT_EQ(target.renderer().stats().Graphics, 0);
}

// The expected order is depth first: Back, then its Child, then Front. Pixel (7, 7) lies in all
// three boxes and must be blue, (2, 2) lies in Back and Child only, and (17, 17) in Back alone.
TEST_F(RendererTest, LaterSiblingsAndChildrenDrawOverEarlierOnes) {
    GameObject* back = AddImage(root, "Back", 0, 0, 20, 20, Color(1, 0, 0))->gameObject();
    AddImage(back, "Child", 0, 0, 10, 10, Color(0, 1, 0));
    AddImage(root, "Front", 5, 5, 10, 10, Color(0, 0, 1));
    Render();
    EXPECT_THAT(At(2, 2), IsNear(Green, 0));
    // The extra parentheses keep the preprocessor from splitting the braced colour at its commas
    // into several macro arguments.
    EXPECT_THAT(At(7, 7), IsNear((Color32{0, 0, 255, 255}), 0));
    EXPECT_THAT(At(17, 17), IsNear(Red, 0));
}

TEST_F(RendererTest, TintMultipliesTheVertexColours) {
    Image* image = AddImage(root, "Tinted", 0, 0, 8, 8, Color(1, 1, 1));
    image->SetTint(Color(1, 0.5f, 0, 1));
    Render();
    EXPECT_THAT(At(3, 3), IsNear((Color32{255, 128, 0, 255}), 1));
}

TEST_F(RendererTest, RotationTurnsTheQuadAboutItsPivot) {
    // A 40 x 4 bar centred at (32, 24), turned a quarter: it becomes 4 wide and 40 tall.
    GameObject* bar = AddImage(root, "Bar", 32, 24, 40, 4, Color(1, 0, 0))->gameObject();
    // With the pivot in the middle, the position (32, 24) is the bar's centre. Unturned it covers
    // x 12 to 52, turned y 4 to 44, so points 15 away along each axis tell the two apart.
    bar->rectTransform()->SetPivot({0.5f, 0.5f});
    bar->rectTransform()->SetRotation(90);
    Render();
    EXPECT_THAT(At(32, 24 + 15), IsNear(Red, 0));
    EXPECT_THAT(At(32, 24 - 15), IsNear(Red, 0));
    EXPECT_THAT(At(32 + 15, 24), IsNear(Black, 0));
    EXPECT_THAT(At(32 - 15, 24), IsNear(Black, 0));
}

TEST_F(RendererTest, CanvasScaleMapsLayoutUnitsToPixels) {
    // The 2 x 2 unit box at (1, 1) then covers pixels 2 to 5 on both axes, which is why 1 and 6
    // must stay black.
    canvas->referenceResolution = {Width / 2.0f, Height / 2.0f}; // two pixels per unit
    canvas->SetScreenSize(Width, Height);
    AddImage(root, "Unit", 1, 1, 2, 2, Color(1, 0, 0));
    Render();
    EXPECT_THAT(At(1, 1), IsNear(Black, 0));
    EXPECT_THAT(At(2, 2), IsNear(Red, 0));
    EXPECT_THAT(At(5, 5), IsNear(Red, 0));
    EXPECT_THAT(At(6, 6), IsNear(Black, 0));
}

TEST_F(RendererTest, BatchesConsecutiveMeshesWithTheSameTextureAndClip) {
    PictureCache::Instance().Put("a.png", SolidBitmap(2, 2, Red));
    PictureCache::Instance().Put("b.png", SolidBitmap(2, 2, Green));
    auto picture = [&](const char* sprite, float x) {
        // The sprite path doubles as the object's name, and the lookup goes by the path given to
        // Put above.
        AddImage(root, sprite, x, 0, 4, 4, Color::White())->SetSprite(sprite);
    };
    picture("a.png", 0);
    picture("a.png", 5);
    picture("a.png", 10);
    picture("b.png", 15);
    picture("a.png", 20);
    Render();
    const RenderStats& stats = target.renderer().stats();
    EXPECT_EQ(stats.Graphics, 5);
    // The runs are a a a, b, a. The last a can't join the first three because b stands between
    // them in drawing order. Five quads of four corners give the 20 vertices.
    EXPECT_EQ(stats.DrawCalls, 3);
    EXPECT_EQ(stats.Vertices, 20);
    EXPECT_THAT(At(16, 1), IsNear(Green, 0));
    EXPECT_THAT(At(21, 1), IsNear(Red, 0));
}

TEST_F(RendererTest, ReuploadsATextureWhenItsBitmapVersionChanges) {
    // The returned pointer is kept so the test can change the cached bitmap in place, under the
    // same path and address.
    const Bitmap* shown = PictureCache::Instance().Put("pic.png", SolidBitmap(2, 2, Red));
    AddImage(root, "Picture", 0, 0, 4, 4, Color::White())->SetSprite("pic.png");
    Render();
    EXPECT_THAT(At(1, 1), IsNear(Red, 0));
    EXPECT_EQ(target.renderer().stats().TextureUploads, 1);

    Render();
    // Zero after the earlier 1 also shows that the count covers a single frame, not the whole run.
    EXPECT_EQ(target.renderer().stats().TextureUploads, 0) << "unchanged bitmap, no upload";

    auto& pixels = const_cast<Bitmap*>(shown)->Pixels;
    // Four bytes a pixel, red first: red goes to 0 and green to 255, while blue and alpha stay.
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = 0, pixels[i + 1] = 255;
    ++const_cast<Bitmap*>(shown)->Version;
    Render();
    EXPECT_EQ(target.renderer().stats().TextureUploads, 1);
    EXPECT_THAT(At(1, 1), IsNear(Green, 0));
}

// Every texel of a picture drawn at its own size must land on exactly one pixel, whichever of
// the software renderer's paths the quad takes.
TEST_F(RendererTest, TexelExactQuadsShowEveryTexelOnBothRendererPaths) {
    Bitmap stripes;
    stripes.Width = 4;
    stripes.Height = 4;
    stripes.Pixels.resize(64);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = stripes.PixelAt(x, y);
            // Red encodes the column and green the row, in steps of 60 from 60 to 240. A texel
            // that lands one pixel off misses by 60, far beyond the tolerance of 2 used below.
            p[0] = static_cast<uint8_t>(60 * (x + 1)), p[1] = static_cast<uint8_t>(60 * (y + 1)), p[2] = 0, p[3] = 255;
        }
    stripes.Version = 1;
    PictureCache::Instance().Put("stripes.png", stripes);
    struct Case { const char* name; bool fastPath; };
    const Case cases[] = {{"identical corners", true}, {"one corner differs", false}};
    for (const Case& c : cases) {
        // The quad spans x 10.3 to 14.3 and y 10.2 to 14.2, so the pixel centres inside it are
        // 10.5 to 13.5 on both axes: four pixels for four texels.
        Image* image = AddImage(root, c.name, 10.3f, 10.2f, 4, 4, Color::White());
        image->SetSprite("stripes.png");
        Render();
        if (!c.fastPath) {
            // One corner differing in colour sends the quad down the triangle path.
            auto& mesh = const_cast<VertexHelper&>(image->Mesh());
            UIVertex v;
            mesh.PopulateUIVertex(v, 0);
            // A change of 1 in alpha is enough to make the corners differ, yet shifts a channel by
            // at most about 1, so the same pixel checks hold for both cases.
            v.color.a = 254;
            mesh.SetUIVertex(v, 0);
            target.Draw(scene, Color::Black());
        }
        EXPECT_EQ(target.renderer().stats().FastQuads, c.fastPath ? 1 : 0) << c.name;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // Rows count down here, so layout rows 13 down to 10 are Height - 14 to Height -
                // 11, matching the picture's rows from the top.
                Color32 p = target.PixelAt(10 + x, Height - 14 + y);
                EXPECT_NEAR(p.r, 60 * (x + 1), 2) << c.name << " texel " << x << "," << y;
                EXPECT_NEAR(p.g, 60 * (y + 1), 2) << c.name << " texel " << x << "," << y;
            }
        // The image must be gone before the next case, or its own fast quad would be counted where
        // 0 is expected.
        scene.Destroy(image->gameObject());
        scene.FlushDestroyed();
    }
}

// An opaque plain box is filled without blending; it must cover exactly the pixels SDL's own
// blended fill of the same box covers, at whole and at fractional places.
TEST_F(RendererTest, AnOpaquePlainBoxCoversThePixelsOfTheBlendedFill) {
    struct Case { float x, y, w, h; };
    // The third box starts exactly on pixel centres and is less than a pixel tall; the last begins
    // left of the target, so its fill has to be cut at the edge.
    const Case cases[] = {{4, 4, 20, 10}, {3.4f, 5.6f, 17.3f, 9.5f}, {2.5f, 1.5f, 30.5f, 0.75f}, {-3.2f, 40.3f, 12, 20}};
    // Any red at all counts as covered, so the two fills can be compared by shape although their
    // shades differ.
    auto covered = [&] {
        std::vector<bool> mask;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) mask.push_back(target.PixelAt(x, y).r > 0);
        return mask;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        Image* box = AddImage(root, "Box", c.x, c.y, c.w, c.h, Color(1, 0, 0));
        Render();
        std::vector<bool> filled = covered();
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (filled[static_cast<size_t>(y) * Width + x]) ASSERT_EQ(target.PixelAt(x, y), Red) << x << "," << y;
        box->SetColor(Color(1, 0, 0, 0.99f)); // alpha 252: SDL's own blended fill
        Render();
        EXPECT_EQ(covered(), filled);
        // Hides the box so that it can't add to the coverage of the next case.
        box->gameObject()->SetActive(false);
    }
}

TEST_F(RendererTest, UvsOutsideTheUnitSquareAreClampedInsteadOfRejected) {
    PictureCache::Instance().Put("red.png", SolidBitmap(2, 2, Red));
    Image* image = AddImage(root, "Overreach", 0, 0, 8, 8, Color::White());
    image->SetSprite("red.png");
    Render();
    auto& mesh = const_cast<VertexHelper&>(image->Mesh());
    for (int i = 0; i < mesh.currentVertCount(); ++i) {
        UIVertex v;
        mesh.PopulateUIVertex(v, i);
        // Maps 0 to -1 and 1 to 2, so the corners fall outside the unit square on both sides. The
        // picture is solid red, so clamping gives red whichever texel is taken, while a dropped
        // quad would leave black.
        v.uv0 = v.uv0 * 3 - Vector2{1, 1};
        mesh.SetUIVertex(v, i);
    }
    target.Draw(scene, Color::Black());
    EXPECT_THAT(At(4, 4), IsNear(Red, 0));
}

} // namespace
} // namespace engine::testing
