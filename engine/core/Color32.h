#pragma once
// A colour with four 8-bit channels, as mesh vertices carry it.
#include <cmath>
#include <cstdint>

#include "engine/core/Color.h"

namespace engine {

struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : r(r), g(g), b(b), a(a) {}

    // Components are clamped to 0..1 and rounded to the nearest 8-bit step.
    static Color32 FromColor(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    constexpr bool operator==(const Color32&) const = default;

private:
    static uint8_t Channel(float v) {
        v = v < 0 ? 0 : (v > 1 ? 1 : v);
        return static_cast<uint8_t>(std::lround(v * 255.0f));
    }
};

} // namespace engine
