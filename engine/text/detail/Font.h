#pragma once
// One font file, opened twice with FreeType: a shaping face kept at one em per font unit (so
// HarfBuzz positions are exact integers, 64 per font unit, and scale linearly to any size) and a
// raster face whose size follows the glyphs asked for. Both load outlines unhinted, with the same
// flags for HarfBuzz and for rasterising, so shapes and advances agree. Owned by the text system.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

struct ShapedGlyph {
    uint32_t GlyphId = 0;
    uint32_t Cluster = 0; // byte offset in the shaped text of the first character it shows
    int32_t XAdvance = 0; // shaping units (font units * 64)
    int32_t XOffset = 0;
    int32_t YOffset = 0;  // grows upward, as in the font
};

// A coverage bitmap, one byte a pixel, rows top to bottom; Left/Top place it from the pen
// position on the baseline (Top grows upward).
struct RasterGlyph {
    int Width = 0;
    int Height = 0;
    int Left = 0;
    int Top = 0;
    std::vector<uint8_t> Coverage;
};

class Font {
public:
    // Opens a scalable font file with a Unicode character map; nullptr and a reason otherwise.
    static std::unique_ptr<Font> Load(const std::filesystem::path& file, std::string* error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Shapes left to right with kerning; the text must be valid UTF-8 without newlines.
    std::vector<ShapedGlyph> Shape(std::string_view utf8) const;
    // Renders a glyph at a size in pixels per em (26.6 fixed point); false if FreeType fails.
    bool Rasterise(uint32_t glyphId, int32_t pixelSize26_6, RasterGlyph* glyph);
    uint32_t GlyphFor(char32_t character) const;

    int UnitsPerEm() const { return unitsPerEm; }
    int Ascender() const { return ascender; }   // font units, upward from the baseline
    int Descender() const { return descender; } // font units, negative below the baseline
    int LineHeight() const { return lineHeight; } // font units, baseline to baseline
    const std::string& FamilyName() const { return familyName; }

private:
    struct Handles;
    Font();

    std::unique_ptr<Handles> handles;
    int32_t rasterSize26_6 = 0;
    int unitsPerEm = 0;
    int ascender = 0;
    int descender = 0;
    int lineHeight = 0;
    std::string familyName;
};

} // namespace engine::detail
