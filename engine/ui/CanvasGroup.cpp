/*
 * Answers questions about an object by walking from it up through its parents and combining the
 * groups found, the object's own included. Nothing is cached, so a changed group counts at the
 * next call, and a null object gives full alpha and permission.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace engine {

float CanvasGroup::EffectiveAlpha(const GameObject* object) {
    float a = 1;
    for (; object; object = object->parent())
        if (auto* g = object->GetComponent<CanvasGroup>()) a *= g->alpha;
    return a;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* object) {
    for (; object; object = object->parent())
        if (auto* g = object->GetComponent<CanvasGroup>(); g && !g->blocksRaycasts) return false;
    return true;
}

bool CanvasGroup::AllowsInteraction(const GameObject* object) {
    for (; object; object = object->parent())
        if (auto* g = object->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

void CanvasGroup::Describe(FieldVisitor& v) {
    v.Field("alpha", alpha);
    v.Field("interactable", interactable);
    v.Field("blocksRaycasts", blocksRaycasts);
}

} // namespace engine
