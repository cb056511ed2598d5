#pragma once
// How a text is set: size and line spacing in layout units, alignment of its lines. Values that
// make no sense fall back: a size that is not positive gives an empty layout, a negative or
// non-finite line spacing counts as 1.
#include "engine/text/TextAlignment.h"

namespace engine {

struct TextStyle {
    float FontSize = 40;   // em size in layout units
    float LineSpacing = 1; // multiplies the font's line height between baselines
    TextAlignment Alignment = TextAlignment::Left;
    bool operator==(const TextStyle&) const = default;
};

} // namespace engine
