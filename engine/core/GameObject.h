#pragma once
// A node of the scene tree: a name, an active flag, ordered children and owned components.
// Children and components are owned here; a GameObject is destroyed through Scene::Destroy,
// which takes effect at the end of the frame. Every UI object carries a RectTransform.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/LifeToken.h"

namespace engine {

class Component;
class Behaviour;
class RectTransform;
class Scene;

class GameObject {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return objectName; }
    void SetName(std::string value) { objectName = std::move(value); }

    bool activeSelf() const { return isActive; }
    bool activeInHierarchy() const;
    // Runs OnEnable/OnDisable (and a first Awake) of the behaviours whose state changes.
    void SetActive(bool value);

    GameObject* parent() const { return parentObject; }
    size_t childCount() const { return children.size(); }
    GameObject* child(size_t index) const { return children[index].get(); }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children; }
    // A direct child by name (the first one), or null.
    GameObject* Find(std::string_view childName) const;
    // A descendant by a path of names separated by '/', e.g. "Panel/Button/Text".
    GameObject* FindPath(std::string_view path) const;
    // The names from the scene root down to this object, separated by '/'.
    std::string Path() const;
    bool IsDescendantOf(const GameObject* ancestor) const;

    // Moves this object under `newParent` (at `index`, or last). The layout position is kept
    // local; RectTransform::SetParent offers the world-keeping variant.
    void SetParent(GameObject* newParent, int index = -1);
    int SiblingIndex() const;
    // Takes a finished object that is in no tree yet as the last child (loaders and tests build
    // trees this way). Runs Awake/OnEnable below it when this object is live in a scene.
    GameObject* AddChild(std::unique_ptr<GameObject> child);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        return static_cast<T*>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        const std::vector<void*>& found = ComponentsOfType<T>();
        return found.empty() ? nullptr : static_cast<T*>(found.front());
    }
    // Every component of type T (or derived), in component order, as T*. Looked up once per
    // type and then kept up to date as components are added (they are never removed), so the
    // frame's walks do not search by type again; the list stays valid while the object lives.
    template <class T>
    const std::vector<void*>& ComponentsOfType() const {
        for (const auto& entry : typeLists)
            if (entry->Cast == &CastTo<T>) return entry->Found;
        return FindOfType(&CastTo<T>);
    }
    Component* GetComponentByTypeName(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    RectTransform* rectTransform() const { return rect; }
    Scene* scene() const;
    const LifeTokenPtr& Token() const { return token; }
    bool IsDestroyPending() const { return destroyPending; }

private:
    friend class Scene;
    using Caster = void* (*)(Component*);
    struct TypeList {
        Caster Cast;
        std::vector<void*> Found;
    };
    template <class T>
    static void* CastTo(Component* c) {
        return dynamic_cast<T*>(c);
    }
    const std::vector<void*>& FindOfType(Caster cast) const;
    void ApplyActivation(bool nowActive);
    void MarkDestroyPending();

    std::string objectName;
    bool isActive = true;
    bool destroyPending = false;
    bool removedInFlush = false; // removed by the scene's end-of-frame pass, to be freed
    size_t childrenRemoved = 0;  // how many of its children that pass takes
    GameObject* parentObject = nullptr;
    Scene* ownerScene = nullptr; // set on roots only
    RectTransform* rect = nullptr;
    Component* layout = nullptr; // the same component as rect, seen as a component
    std::vector<std::unique_ptr<GameObject>> children;
    std::vector<std::unique_ptr<Component>> components;
    mutable std::vector<std::unique_ptr<TypeList>> typeLists;
    LifeTokenPtr token = std::make_shared<LifeToken>();
};

} // namespace engine
