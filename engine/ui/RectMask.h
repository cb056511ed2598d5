#pragma once
// Clips everything below its object to its rectangle, for drawing and for input. Nested masks
// intersect. A scroll view's viewport carries one.
#include "engine/core/Component.h"
#include "engine/core/Rect.h"

namespace engine {

class RectMask final : public ComponentBase<RectMask> {
public:
    static constexpr const char* StaticTypeName() { return "RectMask"; }

    // The clip rectangle, in world coordinates, that applies to `object`: the intersection of
    // the (axis-aligned bounds of the) rectangles of every RectMask on it and above it. Returns
    // false when nothing clips it.
    static bool ClipRectFor(const GameObject* object, Rect& clip);
};

} // namespace engine
