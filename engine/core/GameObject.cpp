/*
 * Keeps the object tree: who owns whom, which objects are live, and which components each one has.
 * An object is live when its root belongs to a scene and it and all its ancestors are active.
 * SetActive and SetParent compare liveness before and after their change and, when it differs,
 * ApplyActivation sends the lifecycle callbacks through the subtree. Those callbacks may change
 * the tree again, so flags are set before each call and liveness is checked afresh for the next.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace engine {

RectTransform* Component::rectTransform() const { return owner ? owner->rectTransform() : nullptr; }

GameObject::GameObject(std::string name) : objectName(std::move(name)) {}

GameObject::~GameObject() {
    // Cleared first, so whoever holds the token can already tell that the object is going while
    // its children and components are torn down.
    token->Alive = false;
    // Children go before components, so that nothing below sees a half-removed parent.
    children.clear();
    components.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parentObject)
        if (!o->isActive) return false;
    return true;
}

Scene* GameObject::scene() const {
    const GameObject* o = this;
    while (o->parentObject) o = o->parentObject;
    // Only a root carries ownerScene, so a detached tree gives null.
    return o->ownerScene;
}

void GameObject::SetActive(bool value) {
    if (isActive == value) return;
    bool wasLive = scene() && activeInHierarchy();
    isActive = value;
    Scene::NoteTreeChanged();
    bool nowLive = scene() && activeInHierarchy();
    // Under an inactive parent the flag changes but liveness does not, so no callback runs.
    if (wasLive != nowLive) ApplyActivation(nowLive);
}

void GameObject::ApplyActivation(bool nowLive) {
    // Collected first: a callback may change the tree under us.
    std::vector<Behaviour*> behaviours;
    std::vector<GameObject*> stack{this};
    std::vector<GameObject*> order;
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o != this && !o->isActive) continue;
        order.push_back(o);
        // Pushed in reverse because the stack pops the last one first: children A, B are pushed B,
        // A and visited A, B, each after its parent.
        for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) stack.push_back(it->get());
    }
    for (GameObject* o : order)
        for (auto& c : o->components)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);

    Scene* s = scene();
    for (Behaviour* b : behaviours) {
        GameObject* o = b->gameObject();
        // Worked out anew for each behaviour, since an earlier callback may have moved its object
        // or switched it off.
        bool live = o->scene() && o->activeInHierarchy();
        if (nowLive && live) {
            if (!b->awoken) {
                b->awoken = true;
                b->createdFrame = s ? s->FrameCount() : 0;
                b->Awake();
            }
            // Awake may have disabled the behaviour or its object; onEnableCalled also prevents a
            // second OnEnable when SetEnabled already made the call inside Awake.
            if (b->isEnabled && !b->onEnableCalled && o->activeInHierarchy()) {
                b->onEnableCalled = true;
                b->OnEnable();
            }
        } else if (!nowLive && !live && b->onEnableCalled) {
            b->onEnableCalled = false;
            b->OnDisable();
        }
    }
}

GameObject* GameObject::Find(std::string_view childName) const {
    for (auto& c : children)
        if (c->objectName == childName) return c.get();
    return nullptr;
}

GameObject* GameObject::FindPath(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        // For "menu/play" the first turn finds menu and leaves "play"; the second finds play and
        // empties the path. An empty path gives this object, and a step that finds nothing ends
        // the loop with null.
        std::string_view part = path.substr(0, slash);
        current = current->Find(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

std::string GameObject::Path() const {
    std::string path = objectName;
    for (const GameObject* o = parentObject; o; o = o->parentObject) path = o->objectName + "/" + path;
    return path;
}

bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
    for (const GameObject* o = this; o; o = o->parentObject)
        if (o == ancestor) return true;
    return false;
}

int GameObject::SiblingIndex() const {
    // A detached root has no sibling list; its own children cannot match it, so the result is -1.
    const auto& list = parentObject ? parentObject->children : (scene() ? scene()->Roots() : children);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SetParent(GameObject* newParent, int index) {
    assert(!newParent || !newParent->IsDescendantOf(this));
    Scene* oldScene = scene();
    bool wasLive = oldScene && activeInHierarchy();

    std::vector<std::unique_ptr<GameObject>>* from = nullptr;
    if (parentObject) from = &parentObject->children;
    else if (ownerScene) from = &ownerScene->roots;
    assert(from && "SetParent needs an object that is in a tree");
    if (!from) return;
    auto it = std::find_if(from->begin(), from->end(), [this](auto& p) { return p.get() == this; });
    // Taken out before the erase, which would otherwise destroy the object.
    std::unique_ptr<GameObject> self = std::move(*it);
    from->erase(it);

    Scene* targetScene = newParent ? nullptr : oldScene;
    auto& to = newParent ? newParent->children : targetScene->roots;
    // The index counts places after the removal: with A, B, C, moving A to 1 gives B, A, C. A
    // negative or too large index appends.
    size_t at = index < 0 || static_cast<size_t>(index) > to.size() ? to.size() : static_cast<size_t>(index);
    to.insert(to.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
    parentObject = newParent;
    ownerScene = targetScene;
    Scene::NoteTreeChanged();

    bool nowLive = scene() && activeInHierarchy();
    if (wasLive != nowLive) ApplyActivation(nowLive);
    if (layout) layout->OnParentChanged();
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
    assert(child && !child->parentObject && !child->ownerScene && !IsDescendantOf(child.get()));
    GameObject* c = child.get();
    c->parentObject = this;
    children.push_back(std::move(child));
    Scene::NoteTreeChanged();
    // The layout hears of its new parent before any Awake in the added subtree runs.
    if (c->layout) c->layout->OnParentChanged();
    if (scene() && c->activeInHierarchy()) c->ApplyActivation(true);
    return c;
}

const std::vector<void*>& GameObject::FindOfType(Caster cast) const {
    auto entry = std::make_unique<TypeList>();
    entry->Cast = cast;
    for (const auto& c : components)
        if (void* t = cast(c.get())) entry->Found.push_back(t);
    // Each list is its own heap object, so the returned reference stays good while typeLists
    // grows; an empty result is kept too.
    typeLists.push_back(std::move(entry));
    return typeLists.back()->Found;
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->owner = this;
    if (auto* r = c->AsRectTransform(); r && !rect) {
        rect = r;
        layout = c;
        // The children's rectangles now follow this one.
        c->OnParentChanged();
    }
    components.push_back(std::move(component));
    Scene::NoteTreeChanged();
    // Lists already built by FindOfType take in the newcomer, or lookups would go on missing it.
    for (auto& entry : typeLists)
        if (void* t = entry->Cast(c)) entry->Found.push_back(t);
    if (auto* b = dynamic_cast<Behaviour*>(c); b && scene() && activeInHierarchy()) {
        b->awoken = true;
        b->createdFrame = scene()->FrameCount();
        b->Awake();
        if (b->isEnabled && activeInHierarchy()) {
            b->onEnableCalled = true;
            b->OnEnable();
        }
    }
    return c;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
    for (auto& c : components)
        if (typeName == c->TypeName()) return c.get();
    return nullptr;
}

// Only marks the whole subtree; nothing is removed here.
void GameObject::MarkDestroyPending() {
    destroyPending = true;
    for (auto& c : children) c->MarkDestroyPending();
}

} // namespace engine
