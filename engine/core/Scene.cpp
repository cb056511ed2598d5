#include "engine/core/Scene.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {

namespace {
Scene* currentScene = nullptr;

using ObjectMap = std::unordered_map<const GameObject*, GameObject*>;

// Points references and event bindings that lead into the original subtree at the copy.
class ReferenceRemapper final : public FieldVisitor {
public:
    explicit ReferenceRemapper(const ObjectMap& map) : map(map) {}
    void Reference(const char*, RefBase& ref) override {
        auto it = map.find(ref.TargetObject());
        if (it != map.end()) ref.Bind(it->second);
    }
    void EventField(const char*, Event& event) override {
        for (auto& binding : event.Bindings) Reference("", binding.Target);
    }

private:
    const ObjectMap& map;
};

} // namespace

void Scene::CollectBehaviours(GameObject* object, std::vector<Behaviour*>& out, bool activeOnly) {
    if (object->removedInFlush) return;
    if (activeOnly && (!object->activeSelf() || object->IsDestroyPending())) return;
    for (void* found : object->ComponentsOfType<Behaviour>())
        if (auto* b = static_cast<Behaviour*>(found); !activeOnly || b->enabled()) out.push_back(b);
    for (auto& child : object->Children()) CollectBehaviours(child.get(), out, activeOnly);
}

bool Scene::ShouldRun(const Behaviour* b, int64_t frame) const {
    if (b->createdFrame >= frame) return false;
    // While the tree is as it was when the list was gathered, everything in it is active,
    // enabled and not being destroyed; only a change since calls for the walk up the ancestors.
    if (activeBehavioursVersion == treeVersion) return true;
    return b->isActiveAndEnabled() && !b->gameObject()->IsDestroyPending();
}

Scene::Scene() { currentScene = this; }

Scene::~Scene() {
    released.clear();
    std::vector<Behaviour*> all;
    for (auto& r : roots) CollectBehaviours(r.get(), all, false);
    for (Behaviour* b : all)
        if (b->onEnableCalled) {
            b->onEnableCalled = false;
            b->OnDisable();
        }
    for (Behaviour* b : all)
        if (b->awoken) b->OnDestroy();
    roots.clear();
    NoteTreeChanged(); // lists gathered from this scene are no longer good
    if (currentScene == this) currentScene = nullptr;
}

Scene* Scene::Current() { return currentScene; }

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> root) {
    GameObject* r = root.get();
    r->ownerScene = this;
    roots.push_back(std::move(root));
    NoteTreeChanged();
    if (r->activeSelf()) r->ApplyActivation(true);
    return r;
}

GameObject* Scene::CreateRoot(std::string name) { return AddRoot(std::make_unique<GameObject>(std::move(name))); }

GameObject* Scene::FindPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots) {
        if (r->name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (GameObject* found = r->FindPath(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

GameObject* Scene::Instantiate(const GameObject& original, GameObject* parent) {
    ObjectMap map;
    std::vector<std::pair<const GameObject*, GameObject*>> stack;
    auto copy = std::make_unique<GameObject>(original.name());
    stack.push_back({&original, copy.get()});
    while (!stack.empty()) {
        auto [from, to] = stack.back();
        stack.pop_back();
        map[from] = to;
        to->isActive = from->isActive;
        for (auto& c : from->Components()) to->AddComponent(c->Clone());
        for (auto& child : from->Children()) {
            auto childCopy = std::make_unique<GameObject>(child->name());
            childCopy->parentObject = to;
            stack.push_back({child.get(), childCopy.get()});
            to->children.push_back(std::move(childCopy));
        }
    }
    ReferenceRemapper remapper(map);
    for (auto& [from, to] : map)
        for (auto& c : to->Components()) c->Describe(remapper);

    GameObject* result = copy.get();
    NoteTreeChanged();
    if (parent) {
        result->parentObject = parent;
        parent->children.push_back(std::move(copy));
        if (parent->scene() && result->activeInHierarchy()) result->ApplyActivation(true);
    } else {
        AddRoot(std::move(copy));
    }
    return result;
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->destroyPending) return;
    object->MarkDestroyPending();
    NoteTreeChanged();
    pendingDestroy.push_back(object);
}

std::vector<Behaviour*> Scene::CollectActiveBehaviours() const {
    std::vector<Behaviour*> list;
    for (auto& r : roots) CollectBehaviours(r.get(), list, true);
    return list;
}

std::shared_ptr<const std::vector<Behaviour*>> Scene::ActiveBehaviours() {
    if (!activeBehaviours || activeBehavioursVersion != treeVersion) {
        activeBehaviours = std::make_shared<const std::vector<Behaviour*>>(CollectActiveBehaviours());
        activeBehavioursVersion = treeVersion;
    }
    return activeBehaviours;
}

// Each walk runs over the list as it was when the walk began: a callback that changes the tree
// makes the next walk gather a new list, and this one lives on until its walk ends.
void Scene::RunStartAndUpdate() {
    const auto list = ActiveBehaviours();
    for (Behaviour* b : *list) {
        if (b->started || !ShouldRun(b, frameCount)) continue;
        b->started = true;
        b->Start();
    }
    for (Behaviour* b : *list)
        if (b->started && ShouldRun(b, frameCount)) b->Update();
}

void Scene::RunLateUpdate() {
    const auto list = ActiveBehaviours();
    for (Behaviour* b : *list)
        if (b->started && ShouldRun(b, frameCount)) b->LateUpdate();
}

void Scene::BroadcastApplicationFocus(bool hasFocus) {
    const auto list = ActiveBehaviours();
    for (Behaviour* b : *list)
        if (!b->gameObject()->IsDestroyPending()) b->OnApplicationFocus(hasFocus);
}

void Scene::FlushDestroyed() {
    ReleaseSome();
    // OnDestroy may ask for more destruction; those requests are handled in this same pass.
    // Each object is walked once: one that went with an ancestor earlier in the pass is
    // skipped, and the removed objects leave their parents' child lists in one pass per parent
    // at the end, so that removing K objects costs O(K), not O(K^2).
    std::vector<GameObject*> parentsLosingChildren;
    size_t rootsRemoved = 0;
    for (size_t i = 0; i < pendingDestroy.size(); ++i) {
        GameObject* object = pendingDestroy[i];
        if (object->removedInFlush) continue;
        EndBehavioursBelow(object);
        MarkRemoved(object);
        if (GameObject* parent = object->parentObject) {
            if (parent->childrenRemoved++ == 0) parentsLosingChildren.push_back(parent);
        } else {
            ++rootsRemoved;
        }
    }
    pendingDestroy.clear();

    size_t before = released.size();
    for (GameObject* parent : parentsLosingChildren) {
        TakeRemoved(parent->children, parent->childrenRemoved, released);
        parent->childrenRemoved = 0;
    }
    if (rootsRemoved > 0) TakeRemoved(roots, rootsRemoved, released);
    if (released.size() != before) NoteTreeChanged();
}

// Freeing is what removing costs most, so a large removal is freed over the next frames, a
// bounded number of removed subtrees in each (nothing can reach them: they are out of the tree
// and every reference to them reads as null).
void Scene::ReleaseSome() {
    for (size_t i = 0; i < MaxReleasedPerFrame && !released.empty(); ++i) released.pop_back();
}

// The lists are kept from one object to the next: a large removal allocates nothing per object.
void Scene::EndBehavioursBelow(GameObject* object) {
    std::vector<Behaviour*>& behaviours = endingBehaviours;
    behaviours.clear();
    CollectBehaviours(object, behaviours, false);
    for (Behaviour* b : behaviours)
        if (b->onEnableCalled) {
            b->onEnableCalled = false;
            b->OnDisable();
        }
    for (Behaviour* b : behaviours)
        if (b->awoken) b->OnDestroy();
}

// From here on references to the subtree read as null, as they will once it is freed.
void Scene::MarkRemoved(GameObject* object) {
    std::vector<GameObject*>& stack = markingStack;
    stack.assign(1, object);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->removedInFlush = true;
        o->token->Alive = false;
        for (auto& child : o->children)
            if (!child->removedInFlush) stack.push_back(child.get());
    }
}

// The list is compacted from its earliest removed entry on, found from the end: a feed loses its
// newest items, so that is O(removed) there (and one pass over the list at worst).
void Scene::TakeRemoved(std::vector<std::unique_ptr<GameObject>>& list, size_t removedCount,
                        std::deque<std::unique_ptr<GameObject>>& removed) {
    size_t start = list.size(), found = 0;
    while (start > 0 && found < removedCount)
        if (list[--start]->removedInFlush) ++found;
    size_t kept = start;
    for (size_t i = start; i < list.size(); ++i) {
        std::unique_ptr<GameObject>& entry = list[i];
        if (!entry->removedInFlush) {
            list[kept++] = std::move(entry);
            continue;
        }
        // Out of the tree: its former parent may be freed before it is.
        entry->parentObject = nullptr;
        entry->ownerScene = nullptr;
        removed.push_back(std::move(entry));
    }
    list.resize(kept);
}

GameObject* Instantiate(const GameObject& original, GameObject* parent) {
    return Scene::Current()->Instantiate(original, parent);
}

void Destroy(GameObject* object) {
    if (Scene::Current()) Scene::Current()->Destroy(object);
}

} // namespace engine
