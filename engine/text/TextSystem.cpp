/*
 * Turns UTF-8 text into measured lines and glyph quads. BreakIntoLines splits the prepared text
 * into paragraphs, shapes each one, groups its glyphs into clusters and breaks those into lines;
 * MetricsOf sizes the result. Measure stops there and caches the answer, while Layout goes on to
 * put the glyphs into the atlas and then builds quads from their places. Advances are summed in
 * whole shaping units and scaled only afterwards, so rounding does not build up along a line. The
 * private steps use the font unchecked, so Measure and Layout test the font and the style first.
 */
#include "engine/text/TextSystem.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include <linebreak.h>

#include "engine/text/detail/Font.h"
#include "engine/text/detail/LineBreaker.h"
#include "engine/text/detail/MeasureCache.h"
#include "engine/text/detail/SystemFontFinder.h"
#include "engine/core/Utf8.h"

namespace engine {
namespace {

constexpr float LargestFontSize = 10000;
constexpr float LargestPixelScale = 64;
constexpr int32_t LargestPixelSize26_6 = 1024 * 64; // larger glyphs would not fit the atlas

// A run of text between explicit newlines, shaped once; its glyphs grouped into clusters.
struct Paragraph {
    std::vector<detail::ShapedGlyph> Glyphs;
    std::vector<bool> GlyphIsSpace;
    std::vector<size_t> ClusterFirstGlyph; // one entry per cluster, plus the glyph count at the end
    std::vector<detail::BreakCluster> Clusters;
};

void StartLineBreaking() {
    static std::once_flag started;
    std::call_once(started, [] { init_linebreak(); });
}

bool IsUsable(const TextStyle& style) { return std::isfinite(style.FontSize) && style.FontSize > 0; }

float FontSizeOf(const TextStyle& style) { return std::min(style.FontSize, LargestFontSize); }

float LineSpacingOf(const TextStyle& style) {
    // Adding zero turns -0 into 0, so equal spacings make equal cache keys.
    return std::isfinite(style.LineSpacing) && style.LineSpacing >= 0 ? style.LineSpacing + 0.0f : 1.0f;
}

// NaN, infinite and negative widths all become 0, meaning no wrapping, and so share one cache key.
float WrapWidthOf(float wrapWidth) { return std::isfinite(wrapWidth) && wrapWidth > 0 ? wrapWidth : 0.0f; }

// Splits at explicit newlines; CR LF counts as one. The text after a final newline is an empty
// paragraph of its own.
std::vector<std::string_view> SplitParagraphs(std::string_view text) {
    // "a\r\nb\n" gives "a", "b" and "". The pieces are views, so the text must outlive them.
    std::vector<std::string_view> paragraphs;
    size_t start = 0;
    for (size_t offset = 0; offset < text.size();) {
        size_t length = 0;
        const char32_t character = DecodeUtf8(text, offset, &length);
        if (!IsNewline(character)) {
            offset += length;
            continue;
        }
        paragraphs.push_back(text.substr(start, offset - start));
        offset += length;
        if (character == U'\r' && offset < text.size() && text[offset] == '\n') ++offset;
        start = offset;
    }
    paragraphs.push_back(text.substr(start));
    return paragraphs;
}

bool IsAllSpaces(std::string_view text) {
    for (size_t offset = 0; offset < text.size();) {
        size_t length = 0;
        if (!IsBreakingSpace(DecodeUtf8(text, offset, &length))) return false;
        offset += length;
    }
    return !text.empty();
}

// libunibreak 1.1 fails an assertion on the regional indicators U+1F1E6..U+1F1FF (the letters
// of flag emoji), so the breaker reads them as an ideograph of the same length (U+1F600): the
// byte offsets still match the text and a flag breaks like other emoji.
std::string WithoutRegionalIndicators(std::string_view text) {
    std::string copy(text);
    for (size_t at = copy.find("\xF0\x9F\x87"); at != std::string::npos; at = copy.find("\xF0\x9F\x87", at + 4)) {
        const auto last = static_cast<unsigned char>(at + 3 < copy.size() ? copy[at + 3] : 0);
        if (last >= 0xA6 && last <= 0xBF) copy.replace(at, 4, "\xF0\x9F\x98\x80");
    }
    return copy;
}

// Groups glyphs by cluster (a character with its marks) and marks the break opportunities.
void GroupClusters(std::string_view text, Paragraph* paragraph) {
    std::vector<char> breaks(text.size(), LINEBREAK_NOBREAK);
    if (!text.empty()) {
        // Declared outside the if because forBreaker may point into it until the breaker has run.
        std::string copy;
        std::string_view forBreaker = text;
        if (text.find("\xF0\x9F\x87") != std::string_view::npos) forBreaker = copy = WithoutRegionalIndicators(text);
        set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(forBreaker.data()), forBreaker.size(), nullptr, breaks.data());
    }
    const auto& glyphs = paragraph->Glyphs;
    paragraph->GlyphIsSpace.assign(glyphs.size(), false);
    for (size_t first = 0; first < glyphs.size();) {
        // Glyphs that share a cluster value stay together: values 0, 0, 3 give one group for bytes
        // 0 to 2 and another starting at byte 3, which is how an accent keeps to its letter.
        uint32_t lastCluster = glyphs[first].Cluster;
        size_t end = first + 1;
        while (end < glyphs.size() && glyphs[end].Cluster <= lastCluster) ++end;
        const size_t byteBegin = std::min<size_t>(glyphs[first].Cluster, text.size());
        const size_t byteEnd = std::max(byteBegin, end < glyphs.size() ? std::min<size_t>(glyphs[end].Cluster, text.size()) : text.size());

        detail::BreakCluster cluster;
        for (size_t g = first; g < end; ++g) cluster.Advance += glyphs[g].XAdvance;
        cluster.IsSpace = IsAllSpaces(text.substr(byteBegin, byteEnd - byteBegin));
        // The breaker writes its verdict on a character at that character's last byte, so the
        // cluster's last byte tells whether a line may end after it.
        cluster.CanBreakAfter = byteEnd > 0 && breaks[byteEnd - 1] == LINEBREAK_ALLOWBREAK;
        std::fill(paragraph->GlyphIsSpace.begin() + first, paragraph->GlyphIsSpace.begin() + end, cluster.IsSpace);
        paragraph->Clusters.push_back(cluster);
        paragraph->ClusterFirstGlyph.push_back(first);
        first = end;
    }
    // This closing entry lets cluster i cover the glyphs from entry i up to entry i + 1, the last
    // cluster included; an empty paragraph has just the entry 0.
    paragraph->ClusterFirstGlyph.push_back(glyphs.size());
}

} // namespace

// Each line names its paragraph by index and its glyphs as a half-open range within that
// paragraph, so the struct can be moved freely and keeps no view of the text.
struct TextSystem::LaidText {
    struct Line {
        size_t Paragraph = 0;
        size_t FirstGlyph = 0;
        size_t EndGlyph = 0;
        int64_t Width = 0; // shaping units
    };
    std::vector<Paragraph> Paragraphs;
    std::vector<Line> Lines;
    int64_t WidestLine = 0;
    double LayoutUnitsPerShapingUnit = 0;
};

TextSystem::TextSystem(int atlasMaximumSize)
    : atlas(256, atlasMaximumSize), measureCache(std::make_unique<detail::MeasureCache>(MeasureCacheCapacity)) {
    StartLineBreaking();
}

TextSystem::~TextSystem() = default;

TextSystem& TextSystem::Instance() {
    static TextSystem instance;
    return instance;
}

bool TextSystem::LoadDefaultFont(const std::filesystem::path& assetsFolder, std::string* error) {
    std::string assetsError;
    if (auto loaded = detail::Font::Load(assetsFolder / DefaultFontFile, &assetsError)) {
        UseFont(std::move(loaded));
        return true;
    }
    std::string systemError;
    if (auto file = detail::FindSystemFont(DefaultFontFamily, &systemError)) {
        if (auto loaded = detail::Font::Load(*file, &systemError)) {
            UseFont(std::move(loaded));
            return true;
        }
    }
    if (error) *error = "no font for text: " + assetsError + "; " + systemError;
    return false;
}

bool TextSystem::LoadFont(const std::filesystem::path& file, std::string* error) {
    auto loaded = detail::Font::Load(file, error);
    if (!loaded) return false;
    UseFont(std::move(loaded));
    return true;
}

// The new id keeps old atlas keys from matching, and the measure cache has to be emptied because
// its keys hold no font. Clearing the atlas also bumps its generation, which tells holders of UVs
// to lay out again.
void TextSystem::UseFont(std::unique_ptr<detail::Font> loaded) {
    font = std::move(loaded);
    ++fontId;
    atlas.Clear();
    measureCache->Clear();
}

bool TextSystem::HasFont() const { return font != nullptr; }

std::string TextSystem::FontFamily() const { return font ? font->FamilyName() : std::string(); }

const Bitmap& TextSystem::Atlas() const { return atlas.Picture(); }

uint64_t TextSystem::AtlasGeneration() const { return atlas.Generation(); }

void TextSystem::ClearMeasureCache() { measureCache->Clear(); }

float TextSystem::LineStep(const TextStyle& style) const {
    if (!font || !IsUsable(style)) return 0;
    // With 1000 units per em, a line height of 1200, size 40 and spacing 1.5 the step is 40 * 1200
    // / 1000 * 1.5 = 72.
    return static_cast<float>(double(FontSizeOf(style)) * font->LineHeight() / font->UnitsPerEm() * LineSpacingOf(style));
}

TextSystem::LaidText TextSystem::BreakIntoLines(std::string_view validUtf8, const TextStyle& style, float wrapWidth) const {
    LaidText laid;
    // A shaping unit is 1/64 of a font unit. Size 40 with 1000 units per em gives 40 / 64000 =
    // 0.000625, so a line of 192000 units is 120 wide.
    laid.LayoutUnitsPerShapingUnit = double(FontSizeOf(style)) / (double(font->UnitsPerEm()) * 64.0);
    if (validUtf8.empty()) return laid;
    // A hair of tolerance, so that a text laid out at exactly its measured width keeps its lines
    // although the width went through float on the way.
    const double wrapInShapingUnits = WrapWidthOf(wrapWidth) / laid.LayoutUnitsPerShapingUnit;
    // A width of 1,000,000 units becomes 1,000,002. The cap of 1e18 keeps the cast within int64_t,
    // and 0 stands for no wrapping.
    const int64_t wrap = wrapInShapingUnits > 0 ? static_cast<int64_t>(std::min(wrapInShapingUnits * (1 + 1e-6) + 1, 1e18)) : 0;

    for (std::string_view text : SplitParagraphs(validUtf8)) {
        Paragraph paragraph;
        paragraph.Glyphs = font->Shape(text);
        GroupClusters(text, &paragraph);
        for (const detail::LineSpan& span : detail::BreakLines(paragraph.Clusters, wrap)) {
            LaidText::Line line;
            // The paragraph is appended after this loop, so the present count is the index it will
            // get.
            line.Paragraph = laid.Paragraphs.size();
            // An index equal to the cluster count picks the closing entry, so a span in an empty
            // paragraph runs from glyph 0 to glyph 0.
            line.FirstGlyph = paragraph.ClusterFirstGlyph[std::min(span.First, paragraph.Clusters.size())];
            line.EndGlyph = paragraph.ClusterFirstGlyph[std::min(span.End, paragraph.Clusters.size())];
            line.Width = span.Width;
            laid.WidestLine = std::max(laid.WidestLine, span.Width);
            laid.Lines.push_back(line);
        }
        laid.Paragraphs.push_back(std::move(paragraph));
    }
    return laid;
}

TextMetrics TextSystem::MetricsOf(const LaidText& text, const TextStyle& style) const {
    TextMetrics metrics;
    metrics.LineCount = static_cast<int>(text.Lines.size());
    metrics.Width = static_cast<float>(double(text.WidestLine) * text.LayoutUnitsPerShapingUnit);
    if (metrics.LineCount > 0) {
        const double lineHeight = double(FontSizeOf(style)) * font->LineHeight() / font->UnitsPerEm();
        // Spacing applies only between lines: with a line height of 48 and a step of 72, three
        // lines take 48 + 2 * 72 = 192.
        metrics.Height = static_cast<float>(lineHeight + (metrics.LineCount - 1) * lineHeight * LineSpacingOf(style));
    }
    return metrics;
}

TextMetrics TextSystem::Measure(std::string_view utf8, const TextStyle& style, float wrapWidth) {
    if (!font || !IsUsable(style)) return {};
    // The key holds the same cleaned-up values the layout uses, so sizes 10000 and 20000 share an
    // entry. Alignment is left out because it does not change the size.
    detail::MeasureKey key{std::string(utf8), FontSizeOf(style), LineSpacingOf(style), WrapWidthOf(wrapWidth)};
    if (auto cached = measureCache->Find(key)) {
        ++measureCacheHits;
        return *cached;
    }
    const TextMetrics metrics = MetricsOf(BreakIntoLines(PreparedForDisplay(utf8), style, wrapWidth), style);
    measureCache->Store(std::move(key), metrics);
    return metrics;
}

float TextSystem::PreferredWidth(std::string_view utf8, const TextStyle& style) { return Measure(utf8, style, 0).Width; }

float TextSystem::PreferredHeight(std::string_view utf8, const TextStyle& style, float width) {
    return Measure(utf8, style, width).Height;
}

TextLayout TextSystem::Layout(std::string_view utf8, const TextStyle& style, float wrapWidth, float pixelScale) {
    ++layoutCount;
    TextLayout layout;
    layout.AtlasGeneration = atlas.Generation();
    if (!font || !IsUsable(style)) return layout;
    if (!std::isfinite(pixelScale) || pixelScale <= 0) pixelScale = 1;
    pixelScale = std::min(pixelScale, LargestPixelScale);

    const LaidText text = BreakIntoLines(PreparedForDisplay(utf8), style, wrapWidth);
    const TextMetrics metrics = MetricsOf(text, style);
    layout.Width = metrics.Width;
    layout.Height = metrics.Height;
    layout.LineCount = metrics.LineCount;

    const double wantedPixelSize = double(FontSizeOf(style)) * pixelScale * 64.0;
    // The caps keep the product at or below 10000 * 64 * 64 = 40,960,000, which fits even a 32-bit
    // long. Size 40 at scale 1.5 gives 3840, or 60 pixels per em. Size 2000 at scale 1 asks for
    // 128000, is cut to 65536 and gets a rasterScale of 0.512; dividing by that brings the quads
    // back to full layout size.
    const auto pixelSize26_6 = static_cast<int32_t>(std::clamp(std::lround(wantedPixelSize), 1L, long(LargestPixelSize26_6)));
    // Normally the pixel scale itself; smaller only when the glyphs would be too big to keep.
    const float rasterScale = pixelSize26_6 < LargestPixelSize26_6 ? pixelScale : float(pixelSize26_6 / (64.0 * FontSizeOf(style)));

    // All glyphs go in before any UV is taken, as growing the atlas moves the earlier ones.
    if (!EnsureGlyphsInAtlas(text, pixelSize26_6)) {
        atlas.Clear();
        // Only this text's glyphs compete for the room now. The result can be ignored, as AddQuads
        // skips a glyph it does not find.
        EnsureGlyphsInAtlas(text, pixelSize26_6);
    }
    layout.AtlasGeneration = atlas.Generation();
    AddQuads(text, style, wrapWidth, rasterScale, pixelSize26_6, &layout);
    return layout;
}

bool TextSystem::EnsureGlyphsInAtlas(const LaidText& text, int32_t pixelSize26_6) {
    bool allPlaced = true;
    detail::RasterGlyph raster;
    for (const LaidText::Line& line : text.Lines) {
        const Paragraph& paragraph = text.Paragraphs[line.Paragraph];
        for (size_t g = line.FirstGlyph; g < line.EndGlyph; ++g) {
            if (paragraph.GlyphIsSpace[g]) continue;
            const GlyphKey key{fontId, paragraph.Glyphs[g].GlyphId, pixelSize26_6};
            if (atlas.Find(key)) continue;
            ++rasterisedGlyphs;
            // A glyph that cannot be rasterised is stored as an empty one: it gets no quad, and
            // later layouts find it and do not try again.
            if (!font->Rasterise(key.Glyph, pixelSize26_6, &raster)) raster = detail::RasterGlyph{};
            if (!atlas.Insert(key, raster.Width, raster.Height, raster.Left, raster.Top, raster.Coverage))
                allPlaced = false;
        }
    }
    return allPlaced;
}

void TextSystem::AddQuads(const LaidText& text, const TextStyle& style, float wrapWidth, float rasterScale,
                          int32_t pixelSize26_6, TextLayout* layout) const {
    const double toLayout = text.LayoutUnitsPerShapingUnit;
    const double scale = rasterScale;
    const double ascender = double(FontSizeOf(style)) * font->Ascender() / font->UnitsPerEm();
    const double lineStep = LineStep(style);
    const double box = WrapWidthOf(wrapWidth) > 0 ? double(wrapWidth) : double(layout->Width);
    const double alignment = style.Alignment == TextAlignment::Center ? 0.5 : style.Alignment == TextAlignment::Right ? 1.0 : 0.0;
    const Bitmap& picture = atlas.Picture();

    for (size_t index = 0; index < text.Lines.size(); ++index) {
        const LaidText::Line& line = text.Lines[index];
        const Paragraph& paragraph = text.Paragraphs[line.Paragraph];
        // In a box 200 wide, a line of 120 starts at 40 when centred and at 80 when right-aligned.
        // A line wider than the box starts at 0 and runs over on the right.
        const double offsetX = std::max(0.0, (box - double(line.Width) * toLayout) * alignment);
        // Each baseline is computed from the line's index and rounded by itself, so rounding
        // errors do not add up from line to line.
        const double baselinePixels = std::round((index * lineStep + ascender) * scale);
        int64_t pen = 0;
        for (size_t g = line.FirstGlyph; g < line.EndGlyph; ++g) {
            const detail::ShapedGlyph& shaped = paragraph.Glyphs[g];
            const int64_t origin = pen + shaped.XOffset;
            // Advanced before the checks below, because a space or a glyph without a picture still
            // takes up its width. The offset moves just the one glyph.
            pen += shaped.XAdvance;
            if (paragraph.GlyphIsSpace[g]) continue;
            const auto placed = atlas.Find(GlyphKey{fontId, shaped.GlyphId, pixelSize26_6});
            if (!placed || placed->IsEmpty()) continue;
            const double penPixels = std::round((offsetX + double(origin) * toLayout) * scale);
            const double risePixels = std::round(double(shaped.YOffset) * toLayout * scale);
            const double left = penPixels + placed->Left;
            // YOffset and Top grow upward while layout y grows downward, hence the subtractions:
            // baseline 30, rise 0 and Top 22 put the top edge at 8.
            const double top = baselinePixels - risePixels - placed->Top;
            GlyphQuad quad;
            quad.X0 = static_cast<float>(left / scale);
            quad.Y0 = static_cast<float>(top / scale);
            quad.X1 = static_cast<float>((left + placed->Width) / scale);
            quad.Y1 = static_cast<float>((top + placed->Height) / scale);
            quad.U0 = float(placed->X) / float(picture.Width);
            quad.V0 = float(placed->Y) / float(picture.Height);
            quad.U1 = float(placed->X + placed->Width) / float(picture.Width);
            quad.V1 = float(placed->Y + placed->Height) / float(picture.Height);
            layout->Quads.push_back(quad);
        }
    }
}

} // namespace engine
