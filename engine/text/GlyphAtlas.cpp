/*
 * Packs glyph coverage bitmaps into one growing RGBA picture. Insert returns a known glyph at
 * once; otherwise it asks Reserve for a padded cell, writes the texels inside it and records the
 * place under the key. Reserve alternates between searching the shelves and Grow until a cell is
 * found or the size limit stops it. Resize gives the picture new dimensions without moving texels,
 * so shelves and stored positions stay valid in texels while UVs do not.
 */
#include "engine/text/GlyphAtlas.h"

#include <algorithm>

namespace engine {
namespace {

constexpr int Padding = 1;
// White even where nothing is drawn, so filtering across a glyph's edge blends alpha alone and
// brings in no dark fringe.
constexpr uint8_t TransparentWhite[4] = {255, 255, 255, 0};

// A shelf taller than this many times the glyph wastes too much room to take it.
constexpr int ShelfSlackPercent = 130;

} // namespace

size_t GlyphAtlas::KeyHash::operator()(const GlyphKey& key) const {
    uint64_t value = (static_cast<uint64_t>(key.Font) << 32) ^ key.Glyph;
    value = value * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(key.PixelSize26_6);
    return std::hash<uint64_t>{}(value);
}

GlyphAtlas::GlyphAtlas(int initialSize, int maximumSize)
    : initialSize(std::max(initialSize, 8)), maximumSize(std::max(maximumSize, std::max(initialSize, 8))) {
    // The parameters hide the members here and have not been raised to the minimum of 8, hence
    // this->.
    Resize(this->initialSize, this->initialSize);
}

std::optional<AtlasGlyph> GlyphAtlas::Find(const GlyphKey& key) const {
    const auto found = glyphs.find(key);
    if (found == glyphs.end()) return std::nullopt;
    return found->second;
}

std::optional<AtlasGlyph> GlyphAtlas::Insert(const GlyphKey& key, int width, int height, int left, int top,
                                             const std::vector<uint8_t>& coverage) {
    if (auto known = Find(key)) return known;
    AtlasGlyph glyph{0, 0, std::max(width, 0), std::max(height, 0), left, top};
    if (glyph.IsEmpty()) {
        glyph.Width = glyph.Height = 0;
        // Stored although it takes no room, so that the next Find succeeds and the glyph is not
        // rasterised again.
        return glyphs[key] = glyph;
    }
    if (coverage.size() < static_cast<size_t>(width) * height) return std::nullopt;
    const auto cell = Reserve(width + 2 * Padding, height + 2 * Padding);
    if (!cell) return std::nullopt;
    glyph.X = cell->first + Padding;
    glyph.Y = cell->second + Padding;
    for (int row = 0; row < height; ++row) {
        uint8_t* texel = picture.PixelAt(glyph.X, glyph.Y + row);
        for (int column = 0; column < width; ++column, texel += 4) {
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = coverage[static_cast<size_t>(row) * width + column];
        }
    }
    ++picture.Version;
    return glyphs[key] = glyph;
}

void GlyphAtlas::Clear() {
    glyphs.clear();
    shelves.clear();
    nextShelfY = 0;
    // With no old size Resize copies no texels, yet it still counts on from the old Version.
    picture.Width = picture.Height = 0;
    Resize(initialSize, initialSize);
    ++generation;
}

std::optional<std::pair<int, int>> GlyphAtlas::Reserve(int cellWidth, int cellHeight) {
    while (true) {
        if (auto cell = ReserveWithoutGrowing(cellWidth, cellHeight)) return cell;
        if (!Grow()) return std::nullopt;
    }
}

std::optional<std::pair<int, int>> GlyphAtlas::ReserveWithoutGrowing(int cellWidth, int cellHeight) {
    for (Shelf& shelf : shelves) {
        // The slack is compared in whole percent: a cell 20 high takes a shelf up to 26 high (26 *
        // 100 = 20 * 130), but passes over one of 27.
        const bool tallEnough = shelf.Height >= cellHeight && shelf.Height * 100 <= cellHeight * ShelfSlackPercent;
        if (tallEnough && shelf.NextX + cellWidth <= picture.Width) {
            const std::pair<int, int> cell{shelf.NextX, shelf.Y};
            shelf.NextX += cellWidth;
            return cell;
        }
    }
    if (cellWidth > picture.Width || nextShelfY + cellHeight > picture.Height) return std::nullopt;
    shelves.push_back(Shelf{nextShelfY, cellHeight, cellWidth});
    nextShelfY += cellHeight;
    return std::pair<int, int>{0, shelves.back().Y};
}

bool GlyphAtlas::Grow() {
    // A wider picture gives existing shelves more room on the right; a taller one makes room for
    // new shelves below.
    if (picture.Width <= picture.Height && picture.Width * 2 <= maximumSize) {
        Resize(picture.Width * 2, picture.Height);
    } else if (picture.Height * 2 <= maximumSize) {
        Resize(picture.Width, picture.Height * 2);
    } else if (picture.Width * 2 <= maximumSize) {
        Resize(picture.Width * 2, picture.Height);
    } else {
        return false;
    }
    ++generation;
    return true;
}

// Keeps the existing texels at their pixel positions; only their UVs change.
void GlyphAtlas::Resize(int width, int height) {
    Bitmap resized;
    resized.Width = width;
    resized.Height = height;
    resized.Pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < resized.Pixels.size(); i += 4) std::copy(TransparentWhite, TransparentWhite + 4, &resized.Pixels[i]);
    for (int row = 0; row < std::min(height, picture.Height); ++row) {
        const uint8_t* source = picture.PixelAt(0, row);
        std::copy(source, source + static_cast<size_t>(std::min(width, picture.Width)) * 4, resized.PixelAt(0, row));
    }
    resized.Version = picture.Version + 1;
    picture = std::move(resized);
}

} // namespace engine
