/*
 * Finds an object's clip by walking from it to its root and intersecting the world bounds of each
 * mask met.
 */
#include "engine/ui/RectMask.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// All four corners are needed because rotation can make any of them the extreme: a 100x100 square
// turned 45 degrees has bounds about 141 wide.
Rect WorldBounds(const RectTransform& rt) {
    Rect r = rt.rect();
    Matrix2D m = rt.worldMatrix();
    Vector2 corners[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x, r.y + r.height}),
                          m.Apply({r.x + r.width, r.y + r.height})};
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (auto& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
} // namespace

bool RectMask::ClipRectFor(const GameObject* object, Rect& clip) {
    bool clipped = false;
    for (; object; object = object->parent()) {
        auto* mask = object->GetComponent<RectMask>();
        if (!mask || !object->rectTransform()) continue;
        Rect r = WorldBounds(*object->rectTransform());
        // The first mask replaces whatever the caller passed in; without a mask, clip stays
        // untouched.
        clip = clipped ? Rect::Intersect(clip, r) : r;
        clipped = true;
    }
    return clipped;
}

} // namespace engine
