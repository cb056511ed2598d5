#pragma once
// A reference from a component to a scene object or to a component on one. It reads as null
// once its target is destroyed. Scene files set references by path; Instantiate points
// references inside a copied subtree at the copy (through RefBase, which is type-erased).
#include <type_traits>

#include "engine/core/GameObject.h"

namespace engine {

class RefBase {
public:
    virtual ~RefBase() = default;
    // The scene object the reference points at (or that carries the referenced component).
    virtual GameObject* TargetObject() const = 0;
    // Points the reference at `object` (or at its component of the referenced type). Returns
    // false when the object lacks such a component; the reference is then left empty.
    virtual bool Bind(GameObject* object) = 0;
    virtual const char* TargetTypeName() const = 0;
};

template <class T>
class Ref final : public RefBase {
public:
    Ref() = default;
    Ref(T* target) { Set(target); } // NOLINT: implicit on purpose, like a pointer

    T* Get() const { return token && token->Alive ? target : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

    void Set(T* value) {
        target = value;
        token = value ? ObjectOf(value)->Token() : nullptr;
    }

    GameObject* TargetObject() const override {
        T* t = Get();
        return t ? ObjectOf(t) : nullptr;
    }

    bool Bind(GameObject* object) override {
        if (!object) {
            Set(nullptr);
            return true;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            Set(object);
            return true;
        } else {
            Set(object->template GetComponent<T>());
            return target != nullptr;
        }
    }

    const char* TargetTypeName() const override {
        if constexpr (std::is_same_v<T, GameObject>) return "GameObject";
        else if constexpr (requires { T::StaticTypeName(); }) return T::StaticTypeName();
        else return "Component";
    }

private:
    static GameObject* ObjectOf(T* t) {
        if constexpr (std::is_same_v<T, GameObject>) return t;
        else return t->gameObject();
    }

    T* target = nullptr;
    LifeTokenPtr token;
};

} // namespace engine
