// Drawing only what changed: the damage rectangles (disjoint, merged, the whole target once they
// cover most of it), and a target drawn in parts that shows, after every change, exactly the
// pixels of the same frame drawn whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RenderScene.h"
#include "engine/render/detail/DamageRects.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask.h"

namespace engine {
namespace {

using detail::DamageRects;
using testing::RenderScene;
using testing::SolidBitmap;

// How many rectangles hold each pixel of a w x h target.
std::vector<int> CoverCounts(const std::vector<SDL_Rect>& rects, int w, int h) {
    // One counter per pixel, row after row, so pixel (x, y) is at y * w + x. The rectangles must
    // lie inside the target, as nothing here cuts them.
    std::vector<int> counts(static_cast<size_t>(w) * h, 0);
    for (const SDL_Rect& r : rects)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) ++counts[static_cast<size_t>(y) * w + x];
    return counts;
}

// Each case fills a fresh DamageRects and checks how many rectangles remain. The cover counts then
// show that they neither overlap nor lose a pixel that was added.
TEST(DamageRectsTest, RectanglesAreMergedUntilFewAndApartAndCoverAllThatWasAdded) {
    constexpr int W = 200, H = 200;
    // No count of rectangles can be negative, so -1 is free to mean the whole target.
    constexpr int Whole = -1;
    struct Case {
        const char* what;
        std::vector<SDL_Rect> added;
        int expected; // rectangles, or Whole
    };
    std::vector<SDL_Rect> scattered;
    // Four columns 50 apart and three rows 60 apart leave gaps of 44 and 54 pixels between the 6 x
    // 6 squares, far wider than the 4 pixels of the "near" case below.
    for (int k = 0; k < 12; ++k) scattered.push_back({(k % 4) * 50, (k / 4) * 60, 6, 6});
    // The target has 40000 pixels. Both Whole cases cover 26000 of them, or 65 percent, once in
    // one piece and once in two. In the bridging case the order matters: the last rectangle lies 5
    // pixels from each of the two before it, so joining it to one must be followed by another look
    // at the other.
    const Case cases[] = {
        {"apart stay apart", {{0, 0, 10, 10}, {100, 100, 10, 10}}, 2},
        {"overlapping ones merge", {{0, 0, 10, 10}, {5, 5, 10, 10}}, 1},
        {"near ones merge", {{0, 0, 10, 10}, {14, 0, 10, 10}}, 1},
        {"one that bridges two takes both in", {{0, 0, 10, 10}, {40, 0, 10, 10}, {15, 0, 20, 10}}, 1},
        {"the same one twice", {{20, 20, 5, 5}, {20, 20, 5, 5}}, 1},
        {"many become at most MaxRects", scattered, static_cast<int>(DamageRects::MaxRects)},
        {"most of the target is all of it", {{0, 0, 200, 130}}, Whole},
        {"pieces adding up to most of it", {{0, 0, 200, 70}, {0, 100, 200, 60}}, Whole},
        {"cut to the target", {{-5, -5, 10, 10}, {300, 300, 4, 4}}, 1},
        {"empty", {{10, 10, 0, 5}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DamageRects damage;
        // Sets the bounds that added rectangles are cut to, which the "cut to the target" case
        // relies on.
        damage.Reset({0, 0, W, H});
        for (const SDL_Rect& r : c.added) damage.Add(r);
        // A whole redraw is told by isWhole alone, so the list of rectangles is not looked at for
        // these cases.
        if (c.expected == Whole) {
            EXPECT_TRUE(damage.isWhole());
            continue;
        }
        EXPECT_FALSE(damage.isWhole());
        EXPECT_EQ(damage.isEmpty(), c.expected == 0);
        EXPECT_EQ(damage.Rects().size(), static_cast<size_t>(c.expected));
        std::vector<int> counts = CoverCounts(damage.Rects(), W, H);
        // Merging may take in pixels that were not added, so a count of 1 is fine anywhere; only
        // an overlap is wrong.
        for (int n : counts) ASSERT_LE(n, 1) << "no pixel in two rectangles";
        // The loops are clamped to the target, which also keeps the index inside counts. Of {-5,
        // -5, 10, 10} they visit x and y from 0 to 4, and of {300, 300, 4, 4} nothing.
        for (const SDL_Rect& r : c.added)
            for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, H); ++y)
                for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, W); ++x)
                    ASSERT_EQ(counts[static_cast<size_t>(y) * W + x], 1) << "added pixel " << x << "," << y;
    }
}

TEST(DamageRectsTest, CutsAcrossTellsAPieceHalfInside) {
    DamageRects damage;
    damage.Reset({0, 0, 100, 100});
    // Covers 10 up to, but not including, 30 on both axes. The last piece below runs from 25 to 35
    // and so crosses the edge at 30.
    damage.Add({10, 10, 20, 20});
    EXPECT_FALSE(damage.CutsAcross({12, 12, 5, 5})) << "inside";
    EXPECT_FALSE(damage.CutsAcross({60, 60, 5, 5})) << "outside";
    EXPECT_TRUE(damage.CutsAcross({25, 25, 10, 10})) << "across the edge";
}

// The same scene drawn whole on `target` and, frame after frame, only where it changed on `parts`.
class DamagedRedrawTest : public RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        ASSERT_TRUE(parts.Create(Width, Height, nullptr));
        // Only this target redraws in parts; the inherited one is drawn in full each time and
        // serves as the reference.
        parts.renderer().SetRedrawsDamage(true);
    }
    // Draws the frame both ways; returns how the parts target drew it.
    std::string DrawBoth(Color clear = Color::Black()) {
        // Must come before both draws, so that they work from the same rebuilt graphics.
        CanvasUpdater::RebuildGraphics(scene);
        bool drew = parts.renderer().DrawIfChanged(scene, clear);
        // Drawn even when the parts target skipped the frame, so that a comparison afterwards also
        // shows whether skipping was right.
        target.Draw(scene, clear);
        if (!drew) return "nothing";
        return parts.renderer().drewPart() ? "part" : "whole";
    }
    // "" when both targets hold the same pixels, else the first that differs.
    std::string FirstDifference() {
        // Compares all four channels exactly, with no tolerance, because both targets have the
        // same size and are drawn from the same scene.
        Bitmap whole = target.ReadPixels(), inParts = parts.ReadPixels();
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const uint8_t* a = whole.PixelAt(x, y);
                const uint8_t* b = inParts.PixelAt(x, y);
                for (int c = 0; c < 4; ++c)
                    if (a[c] != b[c])
                        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(c) +
                               ": " + std::to_string(a[c]) + " drawn whole, " + std::to_string(b[c]) + " in parts";
            }
        return "";
    }
    // The areas add up to a number of pixels only because damage rectangles do not overlap.
    int64_t DamagedPixels() {
        int64_t sum = 0;
        for (const SDL_Rect& r : parts.renderer().damage()) sum += static_cast<int64_t>(r.w) * r.h;
        return sum;
    }

    // Keeps its pixels from one frame to the next; a redraw in parts relies on what is already
    // there.
    OffscreenTarget parts;
};

TEST_F(DamagedRedrawTest, EachChangeRedrawsItsPlaceAndLeavesThePixelsOfAWholeRedraw) {
    // A picture of four colours, shown scaled up (a scaled copy, which clipping would sample
    // differently), a second use of a small picture far from the first, a translucent box over a
    // box, a rotated bar (the triangle path) and a box inside a mask.
    Bitmap quarters = SolidBitmap(2, 2, {255, 0, 0, 255});
    // Gives the other three pixels yellow, magenta and a dark red beside the first one's red, so a
    // picture sampled one pixel off shows up as a difference.
    quarters.PixelAt(1, 0)[1] = 255, quarters.PixelAt(0, 1)[2] = 255, quarters.PixelAt(1, 1)[0] = 40;
    PictureCache::Instance().Put("quarters.png", quarters);
    // Changed in place later, as the glyph atlas is when it grows: the same texture, new pixels.
    auto* dot = const_cast<Bitmap*>(PictureCache::Instance().Put("dot.png", SolidBitmap(1, 1, {200, 200, 0, 255})));
    Image* scaled = AddImage(root, "Scaled", 30, 20, 24, 24, Color(1, 1, 1));
    scaled->SetSprite("quarters.png");
    Image* dotA = AddImage(root, "DotA", 2, 40, 4, 4, Color(1, 1, 1));
    dotA->SetSprite("dot.png");
    AddImage(root, "DotB", 58, 2, 4, 4, Color(1, 1, 1))->SetSprite("dot.png");
    Image* under = AddImage(root, "Under", 2, 2, 10, 10, Color(0, 0, 1));
    Image* glass = AddImage(root, "Glass", 6, 6, 10, 10, Color(1, 1, 1, 0.5f));
    Image* bar = AddImage(root, "Bar", 20, 4, 12, 3, Color(0, 1, 0));
    bar->rectTransform()->SetRotation(30);
    GameObject* window = AddBox(root, "Window", 40, 0, 16, 12);
    window->AddComponent<RectMask>();
    // Spans 10 to 20 across a window 16 wide, so the mask cuts off its last 4 units from the
    // start.
    Image* inside = AddImage(window, "Inside", 10, 2, 10, 6, Color(1, 0.5f, 0));
    Image* mover = AddImage(root, "Mover", 0, 24, 6, 6, Color(1, 1, 1));

    ASSERT_EQ(DrawBoth(), "whole") << "the first frame";
    struct Change {
        const char* what;
        std::function<void()> apply;
        const char* drawn; // "part", "whole" or "nothing"
    };
    // The changes pile up on one scene and are not undone between rows, so each row starts from
    // what the rows before it left. Moving or removing a row changes the later ones.
    const Change changes[] = {
        {"nothing", [] {}, "nothing"},
        {"a box moves", [&] { mover->rectTransform()->SetAnchoredPosition({3, 25}); }, "part"},
        {"a box fades", [&] { mover->SetTint(Color(1, 1, 1, 0.4f)); }, "part"},
        {"the box under a translucent one changes colour", [&] { under->SetColor(Color(1, 0, 1)); }, "part"},
        {"the translucent one moves off it", [&] { glass->rectTransform()->SetAnchoredPosition({8, 30}); }, "part"},
        {"a box moves onto the scaled picture's corner", [&] { mover->rectTransform()->SetAnchoredPosition({26, 16}); },
         "part"},
        {"the rotated bar turns", [&] { bar->rectTransform()->SetRotation(50); }, "part"},
        {"a box moves inside its mask, partly out of it", [&] { inside->rectTransform()->SetAnchoredPosition({12, 4}); },
         "part"},
        {"a picture used twice changes its pixels in place", [&] {
             dot->PixelAt(0, 0)[0] = 0;
             // The bitmap stays at the same address under the same name; the raised Version marks
             // its pixels as new.
             ++dot->Version;
         }, "part"},
        {"a picture used twice is replaced", [&] {
             Bitmap changed = SolidBitmap(1, 1, {0, 200, 200, 255});
             // SolidBitmap sets Version 1 and the row before raised it by one, so 7 sets the
             // replacement apart from both.
             changed.Version = 7;
             PictureCache::Instance().Put("dot.png", changed);
         }, "part"},
        {"a graphic is hidden", [&] { dotA->gameObject()->SetActive(false); }, "part"},
        {"it shows again", [&] { dotA->gameObject()->SetActive(true); }, "part"},
        {"the translucent box is drawn last now", [&] { glass->rectTransform()->SetParent(root->rectTransform(), false); },
         "part"},
        {"a new graphic", [&] { AddImage(root, "New", 50, 30, 5, 5, Color(0.2f, 0.9f, 0.3f)); }, "part"},
        {"a group fades the masked window", [&] { window->AddComponent<CanvasGroup>()->alpha = 0.5f; }, "part"},
        {"most of the screen changes", [&] {
             // At 60 x 46 the picture takes 2760 of the 3072 pixels, about 90 percent, hence a
             // whole redraw.
             scaled->rectTransform()->SetAnchoredPosition({0, 0});
             scaled->rectTransform()->SetSizeDelta({60, 46});
         }, "whole"},
        {"the clear colour changes", [] {}, "whole"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.apply();
        // The row is found by its label, so the two texts must stay the same. It also has to come
        // last: going back to black for another row would change the clear colour again and force
        // one more whole redraw.
        Color clear = std::string(c.what) == "the clear colour changes" ? Color(0.1f, 0.2f, 0.3f) : Color::Black();
        EXPECT_EQ(DrawBoth(clear), c.drawn);
        EXPECT_EQ(FirstDifference(), "");
        // Redrawing nearly everything would also count as "part", so the damage must stay under
        // 1536 of the 3072 pixels.
        if (std::string(c.drawn) == "part") EXPECT_LT(DamagedPixels(), Width * Height / 2);
    }
    // Scene and clear colour are those of the last frame, so without this call the draw would
    // return "nothing".
    parts.renderer().Invalidate();
    EXPECT_EQ(DrawBoth(Color(0.1f, 0.2f, 0.3f)), "whole") << "after an expose";
}

TEST_F(DamagedRedrawTest, AScaledPictureIsRedrawnWholeOrNotAtAll) {
    // Three pixels stretched over 17 give stripes about 5.67 wide. Their edges fall between whole
    // pixels, where a copy cut short could round differently from the full one.
    Bitmap stripes = SolidBitmap(3, 1, {255, 0, 0, 255});
    stripes.PixelAt(1, 0)[1] = 255;
    PictureCache::Instance().Put("stripes.png", stripes);
    AddImage(root, "Stripes", 0, 0, 17, 10, Color(1, 1, 1))->SetSprite("stripes.png");
    // Half transparent, so the picture under it shows through and has to be right there as well.
    Image* mover = AddImage(root, "Mover", 14, 0, 2, 2, Color(1, 1, 1, 0.5f));
    ASSERT_EQ(DrawBoth(), "whole");
    // The old and new places together cover only x 14 to 17 and y 0 to 3. Damage as wide as the
    // picture can therefore only come from taking the picture in.
    mover->rectTransform()->SetAnchoredPosition({15, 1});
    EXPECT_EQ(DrawBoth(), "part");
    EXPECT_EQ(FirstDifference(), "");
    ASSERT_FALSE(parts.renderer().damage().empty());
    const SDL_Rect& d = parts.renderer().damage().front();
    // Rectangles count y downwards, so a picture 10 high at the bottom of the layout fills rows 38
    // to 47.
    EXPECT_TRUE(d.x <= 0 && d.x + d.w >= 17 && d.y <= Height - 10 && d.y + d.h >= Height)
        << "the damage takes the picture in whole: " << d.x << "," << d.y << " " << d.w << "x" << d.h;
}

} // namespace
} // namespace engine
