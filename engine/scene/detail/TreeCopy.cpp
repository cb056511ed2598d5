/*
 * Copies a subtree depth first through CopyObject, which fills both maps of the one TreeCopy on
 * the way; Root is set last.
 */
#include "engine/scene/detail/TreeCopy.h"

#include "engine/core/GameObject.h"

namespace engine::detail {

namespace {
std::unique_ptr<GameObject> CopyObject(const GameObject& from, TreeCopy& copy) {
    auto to = std::make_unique<GameObject>(from.name());
    to->SetActive(from.activeSelf());
    copy.Objects[&from] = to.get();
    // The map keeps the pointer that AddComponent returns for the clone.
    for (const auto& component : from.Components())
        copy.Components[component.get()] = to->AddComponent(component->Clone());
    for (const auto& child : from.Children()) to->AddChild(CopyObject(*child, copy));
    return to;
}
} // namespace

TreeCopy CopyTree(const GameObject& original) {
    TreeCopy copy;
    copy.Root = CopyObject(original, copy);
    return copy;
}

} // namespace engine::detail
