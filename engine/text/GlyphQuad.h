#pragma once
// One visible glyph of a laid-out text: a rectangle in layout units from the top-left of the text
// rectangle, y growing downward, and the matching rectangle of the glyph atlas in UVs (0..1).
namespace engine {

struct GlyphQuad {
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
};

} // namespace engine
