#pragma once
// An axis-aligned rectangle: x, y of its minimum corner, width and height.
#include "engine/core/Vector2.h"

namespace engine {

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Vector2 Min() const { return {x, y}; }
    constexpr Vector2 Max() const { return {x + width, y + height}; }
    constexpr Vector2 Size() const { return {width, height}; }
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    constexpr bool operator==(const Rect&) const = default;

    // The overlap of two rectangles; an empty overlap has zero size.
    static constexpr Rect Intersect(const Rect& a, const Rect& b) {
        float x0 = a.x > b.x ? a.x : b.x;
        float y0 = a.y > b.y ? a.y : b.y;
        float x1 = a.x + a.width < b.x + b.width ? a.x + a.width : b.x + b.width;
        float y1 = a.y + a.height < b.y + b.height ? a.y + a.height : b.y + b.height;
        if (x1 < x0) x1 = x0;
        if (y1 < y0) y1 = y0;
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

} // namespace engine
