/*
 * Exercises a texture atlas that packs glyph coverage bitmaps into one growing picture, each under
 * its own key. Most tests insert solid rectangles, then read back the returned positions, the
 * picture's texels and two counters. The picture's Version shows whether an insert touched the
 * pixels. The generation rises when growth or Clear makes earlier texture coordinates stale, so it
 * is read before the step under test and compared afterwards.
 */
#include "engine/text/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

std::vector<uint8_t> Solid(int width, int height, uint8_t coverage = 200) {
    // The cast comes before the product, so the size is worked out in size_t rather than int.
    return std::vector<uint8_t>(static_cast<size_t>(width) * height, coverage);
}

uint8_t AlphaAt(const Bitmap& picture, int x, int y) { return picture.PixelAt(x, y)[3]; }

TEST(GlyphAtlas, StoresCoverageAsAlphaOnWhiteWithTransparentPadding) {
    GlyphAtlas atlas(64, 64);
    const auto glyph = atlas.Insert(GlyphKey{1, 7, 640}, 3, 2, 0, 2, Solid(3, 2, 180));
    ASSERT_TRUE(glyph);
    const Bitmap& picture = atlas.Picture();
    // The loops run one texel past the glyph on every side, so a 3 by 2 glyph is checked as a 5 by
    // 4 block. The outer ring must have alpha 0 but still be white, as the colour channels are 255
    // inside and outside alike.
    for (int y = glyph->Y - 1; y <= glyph->Y + glyph->Height; ++y) {
        for (int x = glyph->X - 1; x <= glyph->X + glyph->Width; ++x) {
            const uint8_t* texel = picture.PixelAt(x, y);
            const bool inside = x >= glyph->X && x < glyph->X + glyph->Width && y >= glyph->Y && y < glyph->Y + glyph->Height;
            EXPECT_EQ(texel[0], 255);
            EXPECT_EQ(texel[1], 255);
            EXPECT_EQ(texel[2], 255);
            EXPECT_EQ(texel[3], inside ? 180 : 0) << x << "," << y;
        }
    }
}

TEST(GlyphAtlas, SameKeyIsStoredOnceAndChangesNothing) {
    GlyphAtlas atlas(64, 64);
    const GlyphKey key{1, 7, 640};
    const auto first = atlas.Insert(key, 4, 4, 0, 4, Solid(4, 4));
    const uint64_t version = atlas.Picture().Version;
    // The second call brings coverage 9 instead of 200. The texel still reads 200 at the end, so a
    // known key returns the stored glyph and ignores the new coverage.
    const auto second = atlas.Insert(key, 4, 4, 0, 4, Solid(4, 4, 9));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->X, second->X);
    EXPECT_EQ(first->Y, second->Y);
    EXPECT_EQ(atlas.Picture().Version, version);
    EXPECT_EQ(atlas.GlyphCount(), 1u);
    EXPECT_EQ(AlphaAt(atlas.Picture(), first->X, first->Y), 200);
}

TEST(GlyphAtlas, KeysDifferingInAnyPartAreDifferentGlyphs) {
    GlyphAtlas atlas(64, 64);
    for (const GlyphKey key : {GlyphKey{1, 7, 640}, GlyphKey{2, 7, 640}, GlyphKey{1, 8, 640}, GlyphKey{1, 7, 641}})
        ASSERT_TRUE(atlas.Insert(key, 2, 2, 0, 2, Solid(2, 2)));
    EXPECT_EQ(atlas.GlyphCount(), 4u);
}

TEST(GlyphAtlas, EmptyGlyphTakesNoRoomAndDrawsNothing) {
    GlyphAtlas atlas(64, 64);
    const uint64_t version = atlas.Picture().Version;
    // A glyph without size still gives a result, which sets it apart from a refused one, and it
    // can be found again by its key.
    const auto space = atlas.Insert(GlyphKey{1, 3, 640}, 0, 0, 0, 0, {});
    ASSERT_TRUE(space);
    EXPECT_TRUE(space->IsEmpty());
    EXPECT_EQ(atlas.Picture().Version, version);
    EXPECT_TRUE(atlas.Find(GlyphKey{1, 3, 640}));
}

TEST(GlyphAtlas, GrowsByDoublingAndKeepsEarlierGlyphsWhereTheyWere) {
    GlyphAtlas atlas(16, 256);
    const auto first = atlas.Insert(GlyphKey{1, 0, 640}, 6, 6, 0, 6, Solid(6, 6, 77));
    ASSERT_TRUE(first);
    const uint64_t generation = atlas.Generation();
    // Forty glyphs of 6 by 6 cover 1440 texels without padding, while the first picture has only
    // 256, so growth is certain.
    for (uint32_t id = 1; id < 40; ++id) ASSERT_TRUE(atlas.Insert(GlyphKey{1, id, 640}, 6, 6, 0, 6, Solid(6, 6)));

    const Bitmap& picture = atlas.Picture();
    EXPECT_GT(atlas.Generation(), generation);
    EXPECT_GT(picture.Width * picture.Height, 16 * 16);
    for (int side : {picture.Width, picture.Height}) EXPECT_EQ(side & (side - 1), 0) << side; // powers of two
    EXPECT_EQ(AlphaAt(picture, first->X, first->Y), 77);
    EXPECT_EQ(atlas.Find(GlyphKey{1, 0, 640})->X, first->X);
}

TEST(GlyphAtlas, PlacedGlyphsNeverOverlapAndStayInside) {
    GlyphAtlas atlas(32, 512);
    std::vector<AtlasGlyph> placed;
    for (uint32_t id = 0; id < 60; ++id) {
        // Widths run from 1 to 9 and heights from 1 to 13 in different cycles, so the 60 glyphs
        // all differ in size. Id 3, for instance, is 4 wide and 3 high.
        const int width = 1 + static_cast<int>(id % 9);
        const int height = 1 + static_cast<int>((id * 5) % 13);
        const auto glyph = atlas.Insert(GlyphKey{1, id, 640}, width, height, 0, height, Solid(width, height));
        ASSERT_TRUE(glyph);
        placed.push_back(*glyph);
    }
    const Bitmap& picture = atlas.Picture();
    for (size_t a = 0; a < placed.size(); ++a) {
        const AtlasGlyph& g = placed[a];
        EXPECT_GE(g.X, 1);
        EXPECT_GE(g.Y, 1);
        EXPECT_LE(g.X + g.Width + 1, picture.Width);
        EXPECT_LE(g.Y + g.Height + 1, picture.Height);
        for (size_t b = a + 1; b < placed.size(); ++b) {
            const AtlasGlyph& h = placed[b];
            // The strict comparison asks for two free texels between neighbours, one of padding
            // for each. A glyph at X 1 with width 3 ends before 4, so the next one beside it may
            // start at 6 but not at 5.
            const bool apart = g.X + g.Width + 1 < h.X || h.X + h.Width + 1 < g.X ||
                               g.Y + g.Height + 1 < h.Y || h.Y + h.Height + 1 < g.Y;
            EXPECT_TRUE(apart) << a << " and " << b << " share texels or padding";
        }
    }
}

TEST(GlyphAtlas, RefusesWhatCannotFitAtTheLargestSize) {
    GlyphAtlas atlas(16, 32);
    EXPECT_FALSE(atlas.Insert(GlyphKey{1, 1, 640}, 40, 4, 0, 4, Solid(40, 4)));
    EXPECT_FALSE(atlas.Insert(GlyphKey{1, 2, 640}, 4, 4, 0, 4, Solid(2, 2))) << "coverage smaller than the glyph";
    // With one texel of padding on each side, 30 by 30 fills the largest 32 by 32 picture exactly.
    // That is why the next glyph of the same size is refused.
    EXPECT_TRUE(atlas.Insert(GlyphKey{1, 3, 640}, 30, 30, 0, 30, Solid(30, 30)));
    EXPECT_FALSE(atlas.Insert(GlyphKey{1, 4, 640}, 30, 30, 0, 30, Solid(30, 30)));
}

TEST(GlyphAtlas, ClearForgetsEverythingAndChangesTheGeneration) {
    GlyphAtlas atlas(16, 64);
    for (uint32_t id = 0; id < 20; ++id) atlas.Insert(GlyphKey{1, id, 640}, 6, 6, 0, 6, Solid(6, 6));
    const uint64_t generation = atlas.Generation();
    atlas.Clear();
    EXPECT_GT(atlas.Generation(), generation);
    EXPECT_EQ(atlas.GlyphCount(), 0u);
    // The twenty glyphs cover 720 texels and had outgrown the 16 by 16 start, so Clear also
    // returns the picture to its first size.
    EXPECT_EQ(atlas.Picture().Width, 16);
    EXPECT_FALSE(atlas.Find(GlyphKey{1, 0, 640}));
    EXPECT_EQ(AlphaAt(atlas.Picture(), 1, 1), 0);
}

} // namespace
} // namespace engine
