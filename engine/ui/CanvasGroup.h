#pragma once
// Fades and gates a subtree: the alphas of nested groups multiply; input reaches a graphic only
// while every group above it blocks raycasts, and buttons react only while every group above
// them is interactable.
#include "engine/core/Component.h"

namespace engine {

class CanvasGroup final : public ComponentBase<CanvasGroup> {
public:
    static constexpr const char* StaticTypeName() { return "CanvasGroup"; }

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The product of the alphas of all groups on `object` and above it.
    static float EffectiveAlpha(const GameObject* object);
    static bool AllowsRaycasts(const GameObject* object);
    static bool AllowsInteraction(const GameObject* object);

    void Describe(FieldVisitor& visitor) override;
};

} // namespace engine
