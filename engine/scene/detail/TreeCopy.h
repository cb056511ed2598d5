#pragma once
// A deep copy of an object subtree that belongs to no scene: the objects with their active flags,
// and clones of their components. References are left as they are; the maps from original to
// copy let the caller point them into the copy.
#include <memory>

#include "engine/scene/detail/SceneLinks.h"

namespace engine::detail {

struct TreeCopy {
    std::unique_ptr<GameObject> Root;
    ObjectMap Objects;
    ComponentMap Components;
};

TreeCopy CopyTree(const GameObject& original);

} // namespace engine::detail
