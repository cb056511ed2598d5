#pragma once
// A component with a lifecycle. The engine calls, on the main thread:
//   Awake      once, when its object is first active in the hierarchy (at creation if active);
//   OnEnable   each time it becomes active and enabled; OnDisable when that ends;
//   Start      once, before its first Update, in the frame after the one it was created in;
//   Update     every frame while active and enabled; LateUpdate after all Updates;
//   OnApplicationFocus(bool) when the app gains or loses focus;
//   OnDestroy  when its object is destroyed (at the end of the frame Destroy was asked in).
// A Behaviour may change the scene tree from any of these; see Scene for when that takes effect.
#include <cstdint>

#include "engine/core/Component.h"

namespace engine {

class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other), isEnabled(other.isEnabled) {}

    bool enabled() const { return isEnabled; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnDestroy() {}

    void Describe(FieldVisitor& visitor) override;

private:
    friend class GameObject;
    friend class Scene;
    bool isEnabled = true;
    bool awoken = false;
    bool started = false;
    bool onEnableCalled = false;
    int64_t createdFrame = 0;
};

} // namespace engine
