#pragma once
// One vertex of a UI mesh. Positions are in the graphic's local coordinates (layout units).
#include "engine/core/Color32.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

struct UIVertex {
    Vector3 position{};
    Vector3 normal{0, 0, -1};
    Vector4 tangent{1, 0, 0, -1};
    Color32 color{255, 255, 255, 255};
    Vector2 uv0{};
    Vector2 uv1{};
    Vector2 uv2{};
    Vector2 uv3{};

    bool operator==(const UIVertex&) const = default;
};

} // namespace engine
