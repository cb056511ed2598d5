/*
 * Turns changes of the enabled flag into OnEnable and OnDisable calls, with onEnableCalled
 * recording which of the two is due.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

bool Behaviour::isActiveAndEnabled() const {
    return isEnabled && gameObject() && gameObject()->activeInHierarchy();
}

void Behaviour::SetEnabled(bool value) {
    if (isEnabled == value) return;
    isEnabled = value;
    Scene::NoteTreeChanged();
    GameObject* o = gameObject();
    // While the object is not live only the flag changes; GameObject::ApplyActivation reads it
    // later.
    if (!o || !o->scene() || !o->activeInHierarchy()) return;
    if (value && !onEnableCalled) {
        if (!awoken) {
            awoken = true;
            createdFrame = o->scene()->FrameCount();
            Awake();
        }
        onEnableCalled = true;
        OnEnable();
    } else if (!value && onEnableCalled) {
        onEnableCalled = false;
        OnDisable();
    }
}

void Behaviour::Describe(FieldVisitor& visitor) {
    // The visitor writes the flag directly, so neither OnEnable nor OnDisable runs here.
    bool wasEnabled = isEnabled;
    visitor.Field("enabled", isEnabled); // the scene reader sets it
    if (isEnabled != wasEnabled) Scene::NoteTreeChanged();
}

} // namespace engine
