#pragma once
// The result of laying out a text: quads for its visible glyphs (none for spaces) and its size.
// Width is the widest line without trailing spaces; Height covers every line (0 for an empty
// text). The UVs are valid while the atlas generation stays the one recorded here.
#include <cstdint>
#include <vector>

#include "engine/text/GlyphQuad.h"

namespace engine {

struct TextLayout {
    std::vector<GlyphQuad> Quads;
    float Width = 0;
    float Height = 0;
    int LineCount = 0;
    uint64_t AtlasGeneration = 0;
};

} // namespace engine
