#pragma once
// The text service: one font, shaping (HarfBuzz over FreeType), line breaking (the Unicode
// line-break rules, from libunibreak) and the glyph atlas the renderer draws text from.
//
// Units. Layout, measurement and the quads are in layout units (the root canvas's units) and do
// not depend on the screen: outlines are shaped unhinted at an exact scale, so a text measures
// the same at every window size. Only glyph bitmaps depend on the screen: they are drawn at
// FontSize * pixelScale pixels per em, and a quad is its bitmap's size divided by pixelScale, so
// one texel lands on one pixel. Quads are snapped to whole pixels relative to the text's top-left.
//
// Lines. Explicit newlines (LF, CR LF, CR, LS, PS, ...) always break; otherwise a line breaks where
// the line-break rules allow (after spaces, hyphens) and, when one word is longer than the line,
// between its characters. Trailing spaces do not count to a line's width. The first line's top
// is at y 0; lines are FontSize * font line height * LineSpacing apart; the height of n > 0 lines
// is one line height plus (n - 1) line steps; an empty text has no lines and height 0. A text
// that ends in a newline has an empty last line. Left-to-right scripts only (Latin, Cyrillic, ...).
//
// Atlas. Asking for text that was drawn before draws nothing new. When the atlas grows (or, at its
// largest size, is cleared to make room) AtlasGeneration changes: meshes built from an older
// layout must be laid out again. A glyph that cannot be placed even then gets no quad.
//
// Bad input never crashes: invalid UTF-8 shows U+FFFD, a tab shows as a space, other control
// characters are dropped, a missing glyph shows the font's .notdef box, a non-positive font size
// lays out nothing, a bad pixel scale counts as 1. Without a font every layout is empty.
// Single-threaded: call it from the main thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Bitmap.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextMetrics.h"
#include "engine/text/TextStyle.h"

namespace engine {

namespace detail {
class Font;
class MeasureCache;
} // namespace detail

class TextSystem {
public:
    static constexpr const char* DefaultFontFamily = "DejaVu Sans";
    static constexpr const char* DefaultFontFile = "fonts/DejaVuSans.ttf"; // inside the assets folder
    static constexpr size_t MeasureCacheCapacity = 4096;

    // The atlas starts at 256 x 256 texels and doubles up to atlasMaximumSize on each side.
    explicit TextSystem(int atlasMaximumSize = 4096);
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    // The app's text system. Tests may make their own instances.
    static TextSystem& Instance();

    // Loads <assetsFolder>/fonts/DejaVuSans.ttf, else the installed DejaVu Sans found through
    // fontconfig. False, with the reasons in `error`, when neither can be used; a font loaded
    // before stays in use then.
    bool LoadDefaultFont(const std::filesystem::path& assetsFolder, std::string* error);
    // Loads exactly this font file.
    bool LoadFont(const std::filesystem::path& file, std::string* error);
    bool HasFont() const;
    // Changes whenever another font is taken into use: measurements made before are void.
    uint32_t FontVersion() const { return fontId; }
    std::string FontFamily() const;

    // Lays out a text in a rectangle wrapWidth wide (<= 0: no wrapping, lines aligned in the
    // widest line), drawing any glyphs not yet in the atlas at the given pixel scale.
    TextLayout Layout(std::string_view utf8, const TextStyle& style, float wrapWidth, float pixelScale);
    // The size Layout would give, from a bounded cache of recent answers; draws no glyphs.
    TextMetrics Measure(std::string_view utf8, const TextStyle& style, float wrapWidth);
    float PreferredWidth(std::string_view utf8, const TextStyle& style);
    float PreferredHeight(std::string_view utf8, const TextStyle& style, float width);
    // Distance between the baselines of two lines, in layout units.
    float LineStep(const TextStyle& style) const;

    const Bitmap& Atlas() const;
    uint64_t AtlasGeneration() const;

    // For tests and benchmarks: glyph bitmaps drawn so far, and measurements answered from cache.
    uint64_t RasterisedGlyphCount() const { return rasterisedGlyphs; }
    uint64_t MeasureCacheHits() const { return measureCacheHits; }
    uint64_t LayoutCount() const { return layoutCount; }
    // Empties the measurement cache (benchmarks measure the cold path with it).
    void ClearMeasureCache();

private:
    struct LaidText;
    LaidText BreakIntoLines(std::string_view validUtf8, const TextStyle& style, float wrapWidth) const;
    TextMetrics MetricsOf(const LaidText& text, const TextStyle& style) const;
    bool EnsureGlyphsInAtlas(const LaidText& text, int32_t pixelSize26_6);
    void AddQuads(const LaidText& text, const TextStyle& style, float wrapWidth, float rasterScale,
                  int32_t pixelSize26_6, TextLayout* layout) const;
    void UseFont(std::unique_ptr<detail::Font> font);

    std::unique_ptr<detail::Font> font;
    uint32_t fontId = 0;
    GlyphAtlas atlas;
    std::unique_ptr<detail::MeasureCache> measureCache;
    uint64_t rasterisedGlyphs = 0;
    uint64_t measureCacheHits = 0;
    uint64_t layoutCount = 0;
};

} // namespace engine
