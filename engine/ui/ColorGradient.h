#pragma once
// A colour gradient: colour keys and alpha keys, each a value at a time. Times are kept as
// given, also below 0 or above 1. Evaluate(t) clamps t to 0..1, takes the first key's value
// before the first key and the last key's after the last, and interpolates linearly between
// neighbouring keys (keys are taken in time order; equal times keep their array order).
#include <vector>

#include "engine/core/Color.h"

namespace engine {

struct GradientColorKey {
    Color color;
    float time = 0;
    bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
    bool operator==(const GradientAlphaKey&) const = default;
};

class ColorGradient {
public:
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;

    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
        colorKeys = std::move(colors);
        alphaKeys = std::move(alphas);
    }
    // White with full alpha where there are no keys of a kind.
    Color Evaluate(float t) const;
    // The alpha of Evaluate(t), without working out the colour.
    float EvaluateAlpha(float t) const;
    bool operator==(const ColorGradient&) const = default;
};

} // namespace engine
