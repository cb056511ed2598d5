#pragma once
// The glyph atlas: one picture holding every glyph bitmap the text system has drawn, packed in
// shelves, each glyph with one transparent texel of padding around it. Texels are white with the
// coverage in alpha (straight alpha). Glyphs are keyed by (font, glyph id, pixel size) and never
// drawn twice. When full the picture doubles (width first, then height) up to a limit; growing or
// clearing moves earlier glyphs in UV space, so it bumps Generation and callers holding UVs must
// rebuild. Every pixel change bumps the picture's Version. Owned by the text system.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Bitmap.h"

namespace engine {

struct GlyphKey {
    uint32_t Font = 0;
    uint32_t Glyph = 0;
    int32_t PixelSize26_6 = 0; // pixels per em, 26.6 fixed point
    bool operator==(const GlyphKey&) const = default;
};

// Where a glyph sits in the atlas (texels, without the padding) and how it is placed from the pen
// position on the baseline, in pixels; Top grows upward. An empty glyph (a space) has no size.
struct AtlasGlyph {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    int Left = 0;
    int Top = 0;
    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
};

class GlyphAtlas {
public:
    explicit GlyphAtlas(int initialSize = 256, int maximumSize = 4096);

    std::optional<AtlasGlyph> Find(const GlyphKey& key) const;
    // Copies a coverage bitmap (Width * Height bytes) into the atlas, growing it if needed;
    // nothing when the glyph cannot fit even in an atlas of the maximum size.
    std::optional<AtlasGlyph> Insert(const GlyphKey& key, int width, int height, int left, int top,
                                     const std::vector<uint8_t>& coverage);
    // Forgets every glyph and starts over at the initial size.
    void Clear();

    const Bitmap& Picture() const { return picture; }
    uint64_t Generation() const { return generation; }
    size_t GlyphCount() const { return glyphs.size(); }

private:
    struct Shelf {
        int Y = 0;
        int Height = 0;
        int NextX = 0;
    };
    struct KeyHash {
        size_t operator()(const GlyphKey& key) const;
    };

    std::optional<std::pair<int, int>> Reserve(int cellWidth, int cellHeight);
    std::optional<std::pair<int, int>> ReserveWithoutGrowing(int cellWidth, int cellHeight);
    bool Grow();
    void Resize(int width, int height);

    int initialSize;
    int maximumSize;
    Bitmap picture;
    std::vector<Shelf> shelves;
    int nextShelfY = 0;
    uint64_t generation = 0;
    std::unordered_map<GlyphKey, AtlasGlyph, KeyHash> glyphs;
};

} // namespace engine
