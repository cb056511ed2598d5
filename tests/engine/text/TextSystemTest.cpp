/*
 * Tests text measuring and layout from font loading to the textured quads. Measuring yields only
 * line count and size, in layout units; a layout yields the same numbers plus one quad per drawn
 * glyph, whose texture coordinates point into a shared atlas. The atlas fills as layouts ask for
 * glyphs, so its counters and generation depend on the order of calls within a test. Most tests
 * share a fixture that loads the default font into a new system, while the font and full atlas
 * tests build their own.
 */
#include "engine/text/TextSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/text/detail/Font.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

fs::path AssetsFolder() {
    // Without the variable the path is relative, so the tests then have to run from a directory
    // that contains assets.
    const char* assets = std::getenv("RELAY_ASSETS");
    return assets ? fs::path(assets) : fs::path("assets");
}

// A folder of its own for files a test writes, removed afterwards.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path(fs::temp_directory_path() / ("relay_text_" + name + "_" + std::to_string(::getpid()))) {
        // The process id keeps runs at the same time apart. Ids get reused, so a folder left by an
        // earlier run is cleared before the new one is made.
        fs::remove_all(path);
        fs::create_directories(path / "fonts");
    }
    ~ScratchFolder() { fs::remove_all(path); }
    const fs::path& Path() const { return path; }
    void Write(const fs::path& relative, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // file before a test loads it. Binary mode keeps them unchanged.
        std::ofstream(path / relative, std::ios::binary) << bytes;
    }

private:
    fs::path path;
};

// Every test gets its own instance, so the atlas, the measure cache and the counters never carry
// over from another test. If the font does not load, the fatal assertion in SetUp keeps the test
// body from running.
class TextSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(text.LoadDefaultFont(AssetsFolder(), &error)) << error;
    }

    float Width(const std::string& utf8) { return text.PreferredWidth(utf8, style); }

    TextSystem text;
    TextStyle style; // 40 layout units, line spacing 1, left aligned
};

// DejaVu Sans: 2048 units per em, line height 2384 units, "M" advances 1767 units.
TEST_F(TextSystemTest, MeasuresInFontUnitsScaledToTheSize) {
    // At a size equal to the units per em the scale is 1, so font units can be compared directly.
    // The 20.48 below is a hundredth of it, which turns the 1767 of an "M" into 17.67.
    style.FontSize = 2048;
    EXPECT_FLOAT_EQ(Width("M"), 1767);
    EXPECT_FLOAT_EQ(text.Measure("M", style, 0).Height, 2384);
    style.FontSize = 20.48f;
    EXPECT_NEAR(Width("MM"), 2 * 17.67f, 1e-3);
}

TEST_F(TextSystemTest, LoadsTheFontFromTheAssetsFolder) {
    EXPECT_EQ(text.FontFamily(), "DejaVu Sans");
}

struct MeasureCase {
    const char* Name;
    std::string Text;
    std::string WrapLike; // wrapped at the width of this text plus a little; empty: not wrapped
    int Lines;
    std::string WidestLine; // the measured width is this text's width
};

// TextSystemTest derives from the plain test class, so the parameter has to come in through the
// interface class. This keeps the font loading of the shared SetUp.
class TextMeasureTest : public TextSystemTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(TextMeasureTest, GivesTheLinesAndSizeOfTheLayout) {
    const MeasureCase& c = GetParam();
    // The extra half unit keeps float rounding from pushing the reference text itself over the
    // limit. In the "two two two" case it leaves room for one word per line, since the space after
    // the word does not count.
    const float wrap = c.WrapLike.empty() ? 0 : Width(c.WrapLike) + 0.5f;
    const TextMetrics measured = text.Measure(c.Text, style, wrap);
    EXPECT_EQ(measured.LineCount, c.Lines);
    EXPECT_FLOAT_EQ(measured.Width, c.WidestLine.empty() ? 0 : Width(c.WidestLine));
    const float lineHeight = text.LineStep(style);
    // Plain multiplication holds only because the line spacing is 1 here; with other values the
    // first line is not multiplied.
    EXPECT_FLOAT_EQ(measured.Height, c.Lines * lineHeight);
    if (wrap > 0) {
        EXPECT_LE(measured.Width, wrap);
    }

    // The pixel scale of 1.5 must leave the measurements alone. The comparisons below are exact,
    // not approximate, so a layout and a separate measurement have to agree to the last bit.
    const TextLayout layout = text.Layout(c.Text, style, wrap, 1.5f);
    EXPECT_EQ(layout.LineCount, measured.LineCount);
    EXPECT_EQ(layout.Width, measured.Width);
    EXPECT_EQ(layout.Height, measured.Height);
    EXPECT_EQ(text.PreferredHeight(c.Text, style, wrap), measured.Height);
}

// Empty text has no lines at all, but a single space has one line of width 0, and a final newline
// opens another line. In the Cyrillic case the break falls at the space after the comma. The
// sixteen letters without a space are cut by width alone, giving three lines with "abcdef" as the
// widest.
INSTANTIATE_TEST_SUITE_P(Cases, TextMeasureTest, ::testing::Values(
    MeasureCase{"Empty", "", "", 0, ""},
    MeasureCase{"OneLine", "Hello there", "", 1, "Hello there"},
    MeasureCase{"OneSpace", " ", "", 1, ""},
    MeasureCase{"TrailingSpacesDoNotCount", "Hello   ", "", 1, "Hello"},
    MeasureCase{"Wrapped", "Hello there friend", "Hello there", 2, "Hello there"},
    MeasureCase{"WrappedAtEverySpace", "two two two", "two", 3, "two"},
    MeasureCase{"ExplicitNewline", "Hi\nthere", "", 2, "there"},
    MeasureCase{"CarriageReturnNewlineIsOneBreak", "Hi\r\nthere", "", 2, "there"},
    MeasureCase{"BlankLineBetween", "Hi\n\nthere", "", 3, "there"},
    MeasureCase{"TrailingNewlineAddsAnEmptyLine", "Hi\n", "", 2, "Hi"},
    MeasureCase{"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80",
                "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82,", 2,
                "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82,"},
    MeasureCase{"WordLongerThanTheLineIsBrokenInside", "abcdefghijklmnop", "abcdef", 3, "abcdef"},
    MeasureCase{"WrapAtOwnWidthKeepsOneLine", "Hello there friend", "Hello there friend", 1, "Hello there friend"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TextSystemTest, TextLaidOutAtExactlyItsPreferredWidthKeepsItsLines) {
    for (const char* sample : {"Hello there friend", "Wait. What was that?", "AV To Ty kerning"}) {
        for (float size : {13.0f, 40.0f, 57.3f}) {
            style.FontSize = size;
            // Callers may size a box from the preferred width and then wrap at that same number.
            // Rounding at fractional sizes or kerning between letters must not make the text one
            // step too wide for its own box.
            const float width = Width(sample);
            EXPECT_EQ(text.Measure(sample, style, width).LineCount, 1) << sample << " at " << size;
        }
    }
}

TEST_F(TextSystemTest, LineSpacingMultipliesTheStepBetweenLines) {
    const float single = text.Measure("a\nb\nc", style, 0).Height;
    const float lineHeight = single / 3;
    style.LineSpacing = 1.5f;
    // Only the steps between lines are multiplied, not the first line. Three lines at spacing 1.5
    // make 1 + 2 * 1.5 = 4 line heights, not 4.5.
    EXPECT_FLOAT_EQ(text.Measure("a\nb\nc", style, 0).Height, lineHeight + 2 * 1.5f * lineHeight);
    EXPECT_FLOAT_EQ(text.LineStep(style), 1.5f * lineHeight);

    const TextLayout layout = text.Layout("a\na", style, 0, 1);
    ASSERT_EQ(layout.Quads.size(), 2u);
    // Both tops are snapped to whole pixels, each by up to half a pixel, so their distance may be
    // off by as much as one.
    EXPECT_NEAR(layout.Quads[1].Y0 - layout.Quads[0].Y0, 1.5f * lineHeight, 1.0f);
}

TEST_F(TextSystemTest, MeasurementDoesNotDependOnThePixelScale) {
    const std::string sample = "The quick brown fox jumps over the lazy dog, twice over";
    const TextLayout reference = text.Layout(sample, style, 400, 1);
    EXPECT_GT(reference.LineCount, 1);
    for (float scale : {0.5f, 0.5625f, 1.7f, 3.0f}) {
        const TextLayout scaled = text.Layout(sample, style, 400, scale);
        // Exact equality, as the size and the line breaks have to be settled before the pixel
        // scale comes in. Otherwise text could wrap differently on another display.
        EXPECT_EQ(scaled.Width, reference.Width) << scale;
        EXPECT_EQ(scaled.Height, reference.Height) << scale;
        EXPECT_EQ(scaled.LineCount, reference.LineCount) << scale;
        ASSERT_EQ(scaled.Quads.size(), reference.Quads.size()) << scale;
        // Each glyph stays where it was, up to the pixel snapping at either scale.
        for (size_t i = 0; i < scaled.Quads.size(); ++i)
            EXPECT_NEAR(scaled.Quads[i].X0, reference.Quads[i].X0, 1 + 1 / scale) << scale << " glyph " << i;
    }
}

TEST_F(TextSystemTest, QuadsAreForVisibleGlyphsOnlyAndLieInsideTheMeasuredBox) {
    const std::string sample = "Hello world, how are you today? \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\x99";
    for (float scale : {0.75f, 1.0f, 2.0f}) {
        const TextLayout layout = text.Layout(sample, style, 300, scale);
        // The Latin part has 26 visible characters, punctuation included, the Cyrillic word has 6
        // and the last capital makes 33. That capital has a mark above the letter, which also
        // tests the upper edge of the box.
        EXPECT_EQ(layout.Quads.size(), 33u) << "one per character that is not a space";
        const float slack = 1.0f / scale; // pixel snapping
        for (const GlyphQuad& q : layout.Quads) {
            EXPECT_GE(q.X0, -slack);
            EXPECT_LE(q.X1, layout.Width + slack);
            EXPECT_GE(q.Y0, -slack);
            EXPECT_LE(q.Y1, layout.Height + slack);
            EXPECT_LT(q.X0, q.X1);
            EXPECT_LT(q.Y0, q.Y1);
            for (float uv : {q.U0, q.V0, q.U1, q.V1}) {
                EXPECT_GE(uv, 0.0f);
                EXPECT_LE(uv, 1.0f);
            }
        }
    }
}

TEST_F(TextSystemTest, OneAtlasTexelMapsToOnePixel) {
    const float scale = 1.25f;
    const TextLayout layout = text.Layout("Quads", style, 0, scale);
    const Bitmap& atlas = text.Atlas();
    ASSERT_FALSE(layout.Quads.empty());
    for (const GlyphQuad& q : layout.Quads) {
        // Multiplying by the scale turns layout units into pixels, and multiplying a UV span by
        // the atlas size turns it into texels. A quad 20 units wide covers 25 pixels at scale 1.25
        // and so needs exactly 25 texels; any other number would resample the glyph and blur it.
        EXPECT_NEAR((q.X1 - q.X0) * scale, (q.U1 - q.U0) * atlas.Width, 1e-3);
        EXPECT_NEAR((q.Y1 - q.Y0) * scale, (q.V1 - q.V0) * atlas.Height, 1e-3);
        EXPECT_NEAR(q.X0 * scale, std::round(q.X0 * scale), 1e-3) << "snapped to a whole pixel";
        EXPECT_NEAR(q.Y0 * scale, std::round(q.Y0 * scale), 1e-3) << "snapped to a whole pixel";
    }
}

TEST_F(TextSystemTest, QuadsShowInkFromTheAtlas) {
    const TextLayout layout = text.Layout("Ink", style, 0, 1);
    const Bitmap& atlas = text.Atlas();
    for (const GlyphQuad& q : layout.Quads) {
        // Turns the UV edges back into texel columns and rows. Rounding rather than truncating
        // matters, because a product such as 11.9999 has to become 12. The end edges are
        // exclusive.
        const int x0 = static_cast<int>(std::lround(q.U0 * atlas.Width));
        const int x1 = static_cast<int>(std::lround(q.U1 * atlas.Width));
        const int y0 = static_cast<int>(std::lround(q.V0 * atlas.Height));
        const int y1 = static_cast<int>(std::lround(q.V1 * atlas.Height));
        int inked = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) inked += atlas.PixelAt(x, y)[3] > 128;
        EXPECT_GT(inked, 0);
        // The row above the quad is checked including both corner texels. Ink there would bleed
        // into the glyph's edge when the texture is sampled with filtering.
        for (int x = x0 - 1; x <= x1; ++x) EXPECT_EQ(atlas.PixelAt(x, y0 - 1)[3], 0) << "padding above";
    }
}

struct AlignmentCase {
    TextAlignment Alignment;
    float Share; // of the free room, to the left of the line
};

class TextAlignmentTest : public TextSystemTest, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(TextAlignmentTest, PlacesTheLineInTheRectangle) {
    const float wrap = 500;
    const TextLayout left = text.Layout("Hi there", style, wrap, 1);
    style.Alignment = GetParam().Alignment;
    const TextLayout aligned = text.Layout("Hi there", style, wrap, 1);
    ASSERT_EQ(aligned.Quads.size(), left.Quads.size());
    const float shift = (wrap - left.Width) * GetParam().Share;
    for (size_t i = 0; i < aligned.Quads.size(); ++i) EXPECT_NEAR(aligned.Quads[i].X0 - left.Quads[i].X0, shift, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignmentTest, ::testing::Values(
    AlignmentCase{TextAlignment::Left, 0}, AlignmentCase{TextAlignment::Center, 0.5f},
    AlignmentCase{TextAlignment::Right, 1}));

TEST_F(TextSystemTest, UnwrappedLinesAlignWithinTheWidestLine) {
    style.Alignment = TextAlignment::Right;
    // With no wrap width there is no rectangle to align in, so the widest line sets the edge. The
    // first quad is the lone "i", which has to move over to the end of the second line. Its ink
    // stops a little short of its advance, hence the wider tolerance.
    const TextLayout layout = text.Layout("i\nwide line", style, 0, 1);
    ASSERT_FALSE(layout.Quads.empty());
    EXPECT_NEAR(layout.Quads.front().X1, layout.Width, 3.0f);
}

TEST_F(TextSystemTest, AskingForTheSameGlyphsAgainDrawsNothing) {
    const std::string sample = "Hello world \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    text.Layout(sample, style, 0, 1);
    const uint64_t drawn = text.RasterisedGlyphCount();
    const uint64_t version = text.Atlas().Version;
    EXPECT_GT(drawn, 0u);
    // Counts seven different Latin letters, six Cyrillic ones and possibly the space. Repeated
    // letters such as "l" and "o" must not add to it.
    EXPECT_LE(drawn, 14u) << "each distinct glyph once";

    text.Layout(sample, style, 0, 1);
    text.Layout("Hello", style, 200, 1);
    // These words contain letters not drawn so far, yet nothing may be rasterised, because
    // measuring needs advances and no bitmaps.
    text.Measure("brand new words", style, 0);
    EXPECT_EQ(text.RasterisedGlyphCount(), drawn);
    EXPECT_EQ(text.Atlas().Version, version);

    // The 40 unit style now covers 80 pixels instead of 40, so the bitmaps made at scale 1 cannot
    // be reused.
    text.Layout("Hello", style, 0, 2);
    EXPECT_GT(text.RasterisedGlyphCount(), drawn) << "another pixel size is another bitmap";
}

TEST_F(TextSystemTest, LayoutsRecordTheAtlasGenerationTheirUvsBelongTo) {
    const TextLayout first = text.Layout("Hello", style, 0, 1);
    // UVs are fractions of the atlas size, so they hold only while the generation matches. Whoever
    // keeps a layout has to compare the two numbers and lay the text out again once they differ.
    EXPECT_EQ(first.AtlasGeneration, text.AtlasGeneration());
    // Many large sizes make the atlas grow, which moves the earlier glyphs in UV space.
    TextLayout last;
    for (float size : {120.0f, 180.0f, 240.0f}) {
        style.FontSize = size;
        last = text.Layout("ABCDEFGHIJKLMNOPQRSTUVWXYZ", style, 0, 1);
    }
    EXPECT_NE(text.AtlasGeneration(), first.AtlasGeneration);
    // Growth can happen in the middle of a layout. The recorded generation must be the one after
    // the last glyph went in, with all quads of that layout using the final atlas size.
    EXPECT_EQ(last.AtlasGeneration, text.AtlasGeneration());
    for (const GlyphQuad& q : last.Quads) {
        EXPECT_LE(q.U1, 1.0f);
        EXPECT_LE(q.V1, 1.0f);
    }
}

TEST(TextSystemAtlas, FullAtlasStartsOverForTheTextAskedForAndSkipsWhatCannotFit) {
    // The argument limits the side of the atlas to 256 texels, small enough to fill up within two
    // layouts.
    TextSystem text(256);
    std::string error;
    ASSERT_TRUE(text.LoadDefaultFont(AssetsFolder(), &error)) << error;
    TextStyle style;
    style.FontSize = 60;
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const TextLayout first = text.Layout(alphabet, style, 0, 1);
    EXPECT_EQ(first.Quads.size(), alphabet.size());
    // One unit more needs a new bitmap for each of the 26 letters, and they do not fit beside the
    // old set. The atlas is emptied and refilled during this layout, which must still end with all
    // its quads.
    style.FontSize = 61;
    const TextLayout second = text.Layout(alphabet, style, 0, 1);
    EXPECT_NE(second.AtlasGeneration, first.AtlasGeneration) << "the atlas had to start over";
    EXPECT_EQ(second.Quads.size(), alphabet.size()) << "everything this text needs is there";
    EXPECT_EQ(text.Atlas().Width, 256);

    // Emptying the atlas cannot help a glyph that is larger than the whole picture. It is left out
    // of the quads, but the line is still counted, as line breaking does not depend on bitmaps.
    style.FontSize = 400;
    EXPECT_TRUE(text.Layout("W", style, 0, 1).Quads.empty()) << "a glyph larger than the atlas has no quad";
    EXPECT_EQ(text.Layout("W", style, 0, 1).LineCount, 1);
}

TEST_F(TextSystemTest, RepeatedMeasurementsComeFromTheCache) {
    const TextMetrics first = text.Measure("cached words", style, 120);
    // Read after the first call, which fills the entry, so the next identical call must add
    // exactly one hit. A changed line spacing must add none, since it alters the height and would
    // otherwise return a stale result.
    const uint64_t hits = text.MeasureCacheHits();
    EXPECT_EQ(text.Measure("cached words", style, 120), first);
    EXPECT_EQ(text.MeasureCacheHits(), hits + 1);
    style.LineSpacing = 2;
    text.Measure("cached words", style, 120);
    EXPECT_EQ(text.MeasureCacheHits(), hits + 1) << "another line spacing is another entry";
}

TEST_F(TextSystemTest, CyrillicGlyphsExistInTheFont) {
    std::string error;
    // Loads the file directly, without the fallback to another font, so it is the font in the
    // assets folder that must have these letters.
    const auto font = detail::Font::Load(AssetsFolder() / TextSystem::DefaultFontFile, &error);
    ASSERT_TRUE(font) << error;
    const std::string russian = "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB5\xD1\x89\xD1\x91 \xD0\xAD\xD0\x99\xD0\xA9\xD0\xAE\xD0\xAF";
    const auto glyphs = font->Shape(russian);
    // Thirteen letters and two spaces, each shaped to one glyph; letters with marks do not split
    // in two. Glyph id 0, checked below, is what a font gives for a character it lacks.
    EXPECT_EQ(glyphs.size(), 15u);
    for (const auto& glyph : glyphs) EXPECT_NE(glyph.GlyphId, 0u) << "cluster " << glyph.Cluster;
}

struct OddInputCase {
    const char* Name;
    std::string Text;
    int Lines;
    size_t Quads;
};

class TextOddInputTest : public TextSystemTest, public ::testing::WithParamInterface<OddInputCase> {};

TEST_P(TextOddInputTest, LaysOutWithoutFault) {
    const OddInputCase& c = GetParam();
    const TextLayout layout = text.Layout(c.Text, style, 200, 1);
    EXPECT_EQ(layout.LineCount, c.Lines);
    EXPECT_EQ(layout.Quads.size(), c.Quads);
    // Measure has to treat odd input the same way as Layout, or a box sized by one would not suit
    // the other.
    EXPECT_EQ(text.Measure(c.Text, style, 200).LineCount, c.Lines);
}

// Each invalid byte gets its own replacement glyph, so two bad bytes between "a" and "b" give 4
// quads, and a cut-off sequence gives one. The line separator U+2028, a lone carriage return and a
// form feed each end a line. Literals are split before letters such as "b" because a hex escape
// would take them in as further digits. The embedded NUL needs the explicit length 3, or the
// string would stop after "a".
INSTANTIATE_TEST_SUITE_P(Cases, TextOddInputTest, ::testing::Values(
    OddInputCase{"OnlyNewlines", "\n\n", 3, 0},
    OddInputCase{"InvalidBytesShowReplacementGlyphs", "a\xFF\xFE" "b", 1, 4},
    OddInputCase{"TruncatedSequenceAtTheEnd", "ab\xD0", 1, 3},
    OddInputCase{"EmbeddedNul", std::string("a\0b", 3), 1, 2},
    OddInputCase{"OtherLineSeparators", "a\xE2\x80\xA8" "b\rc\x0C" "d", 4, 4},
    OddInputCase{"CharacterMissingFromTheFontShowsABox", "\xE4\xBD\xA0", 1, 1},
    OddInputCase{"ControlCharactersAreNotDrawn", "a\x01\x1B\x7F" "b\xC2\x9B", 1, 2},
    OddInputCase{"TabIsASpace", "a\tb", 1, 2},
    // Found by fuzzing: the line breaker took U+FFFF for the end of the text and aborted.
    OddInputCase{"NonCharacterInTheMiddle", "a\xEF\xBF\xBF" "b", 1, 3},
    // Found by fuzzing: libunibreak 1.1 failed an assertion on the letters of a flag.
    OddInputCase{"RegionalIndicatorsOfAFlag", "a\xF0\x9F\x87\xB8\xF0\x9F\x87\xAA" "b", 1, 4},
    // The first accent composes with the letter; the second stays a mark of its own.
    OddInputCase{"CombiningMarks", "e\xCC\x81\xCC\x81", 1, 2}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TextSystemTest, UnusableStylesAndScalesFallBack) {
    for (float size : {0.0f, -5.0f, NAN, -INFINITY}) {
        style.FontSize = size;
        // A size that is not a positive number gives an empty result with no lines, the same as
        // when no font is loaded.
        EXPECT_EQ(text.Layout("Hello", style, 0, 1).LineCount, 0) << size;
        EXPECT_EQ(text.Measure("Hello", style, 0).Height, 0) << size;
    }
    // The loop leaves an unusable size in the style, so it has to be reset before the scales are
    // tried.
    style = TextStyle{};
    const TextLayout atOne = text.Layout("Hello", style, 0, 1);
    // An unusable scale counts as 1, so the quads must match those of the reference layout
    // exactly.
    for (float scale : {0.0f, -1.0f, NAN}) {
        const TextLayout layout = text.Layout("Hello", style, 0, scale);
        ASSERT_EQ(layout.Quads.size(), atOne.Quads.size()) << scale;
        EXPECT_EQ(layout.Quads[0].X1, atOne.Quads[0].X1) << scale;
    }
    // Zero, negative, infinite and NaN widths all mean no wrapping. NaN needs care, since every
    // ordered comparison with it is false.
    for (float wrap : {NAN, INFINITY, -INFINITY, -3.0f})
        EXPECT_EQ(text.Layout("Hello there", style, wrap, 1).LineCount, 1) << "not wrapped at " << wrap;
    style.LineSpacing = NAN;
    // NaN spacing falls back to 1, so two lines are exactly twice as high as the single line
    // measured above.
    EXPECT_FLOAT_EQ(text.Measure("a\nb", style, NAN).Height, atOne.Height * 2);
}

TEST(TextSystemFonts, WithoutAFontEverythingIsEmpty) {
    TextSystem text;
    EXPECT_FALSE(text.HasFont());
    const TextLayout layout = text.Layout("Hello", TextStyle{}, 0, 1);
    EXPECT_TRUE(layout.Quads.empty());
    // Zero lines rather than one, although the text is not empty: without a font there is no line
    // height to give.
    EXPECT_EQ(layout.LineCount, 0);
    EXPECT_EQ(text.PreferredWidth("Hello", TextStyle{}), 0);
}

TEST(TextSystemFonts, DamagedOrMissingFontFileIsAClearError) {
    const ScratchFolder folder("damaged");
    folder.Write("fonts/DejaVuSans.ttf", "this is not a font at all");
    folder.Write("fonts/empty.ttf", "");
    for (const fs::path& file : {folder.Path() / "fonts/DejaVuSans.ttf", folder.Path() / "fonts/empty.ttf",
                                 folder.Path() / "fonts/missing.ttf"}) {
        TextSystem text;
        std::string error;
        EXPECT_FALSE(text.LoadFont(file, &error));
        // Garbage, an empty file and a missing file must all name the path in the message, so that
        // the user can tell which file failed.
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_FALSE(text.HasFont());
    }
}

TEST(TextSystemFonts, FallsBackToTheInstalledFontWhenTheAssetsHaveNone) {
    const ScratchFolder folder("fallback");
    folder.Write("fonts/DejaVuSans.ttf", "damaged");
    for (const fs::path& assets : {folder.Path(), folder.Path() / "nowhere"}) {
        TextSystem text;
        std::string error;
        // The first folder holds a damaged file and the second does not exist, so the font has to
        // come from elsewhere. The test therefore needs DejaVu Sans to be available on the machine
        // it runs on.
        ASSERT_TRUE(text.LoadDefaultFont(assets, &error)) << error;
        EXPECT_EQ(text.FontFamily(), "DejaVu Sans");
        EXPECT_GT(text.PreferredWidth("Hello", TextStyle{}), 0);
    }
}

TEST(TextSystemFonts, FailedLoadKeepsTheFontInUse) {
    TextSystem text;
    std::string error;
    ASSERT_TRUE(text.LoadDefaultFont(AssetsFolder(), &error)) << error;
    const float width = text.PreferredWidth("Hello", TextStyle{});
    EXPECT_FALSE(text.LoadFont("/nonexistent/font.ttf", &error));
    // An unchanged width shows that the earlier font is still in use: a new font must replace the
    // old one only after it has loaded.
    EXPECT_EQ(text.PreferredWidth("Hello", TextStyle{}), width);
}

} // namespace
} // namespace engine
