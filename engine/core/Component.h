#pragma once
// A component lives on one GameObject, which owns it. The engine copies components with
// Clone() when a subtree is instantiated and learns their settings through Describe().
// Concrete types derive from ComponentBase<T, Base>, which supplies the type name and Clone.
#include <memory>

#include "engine/core/FieldVisitor.h"

namespace engine {

class GameObject;
class RectTransform;

class Component {
public:
    Component() = default;
    Component(const Component&) {} // a copy belongs to no object until it is added to one
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject* gameObject() const { return owner; }
    RectTransform* rectTransform() const;
    // The layout rectangle this component is, if it is one (the ui layer's RectTransform).
    virtual RectTransform* AsRectTransform() { return nullptr; }
    // The object was moved under another parent.
    virtual void OnParentChanged() {}

    virtual const char* TypeName() const = 0;
    virtual std::unique_ptr<Component> Clone() const = 0;
    // Settings, references, events and handlers, for the scene reader, Instantiate and dumps.
    virtual void Describe(FieldVisitor& visitor) { (void)visitor; }
    // Called by the scene reader once it has set this component's settings, before the
    // scene's first Awake: the time to load what the settings name, so no frame waits for it.
    virtual void OnSettingsRead() {}

    template <class T>
    T* GetComponent() const;

private:
    friend class GameObject;
    GameObject* owner = nullptr;
};

template <class Derived, class Base = Component>
class ComponentBase : public Base {
public:
    using Base::Base;
    const char* TypeName() const override { return Derived::StaticTypeName(); }
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

} // namespace engine

#include "engine/core/GameObject.h"

template <class T>
T* engine::Component::GetComponent() const {
    return owner ? owner->GetComponent<T>() : nullptr;
}
