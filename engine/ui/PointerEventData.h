#pragma once
// What a pointer handler is told: where the pointer is (world layout units, y up), where it was
// pressed, how far it moved since the last event, and the wheel delta (notches, up positive).
#include "engine/core/Vector2.h"

namespace engine {

struct PointerEventData {
    Vector2 position{};
    Vector2 pressPosition{};
    Vector2 delta{};
    Vector2 scrollDelta{};
    bool dragging = false;
};

} // namespace engine
