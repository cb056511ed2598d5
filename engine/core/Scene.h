#pragma once
// The scene: the root objects, object creation and destruction, and the behaviour walks of
// the frame. Walks are deterministic: depth-first, parent before children, children in order,
// components in order; inactive subtrees are skipped whole.
//
// A walk runs over the list of behaviours taken when it begins. Objects made during a walk join
// the tree at once (so their layout is right when the maker measures them) but take part in
// walks from the next frame on: their Start and first Update come in the next frame. Objects
// destroyed during a frame are skipped by the rest of the frame and removed at its end, in the
// order asked: each one's OnDisable and OnDestroy run, then references to it read as null.
// While that end-of-frame pass runs, the objects it has removed stay in their parents' child
// lists (marked, skipped by the walks). They are freed over the following frames, at most
// MaxReleasedPerFrame removed subtrees at the end of each, so that a large removal does not
// make one long frame.
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Behaviour;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that Instantiate/Destroy and new objects refer to: the last one made.
    static Scene* Current();

    GameObject* AddRoot(std::unique_ptr<GameObject> root);
    GameObject* CreateRoot(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots; }
    // An object by path from the roots, e.g. "Canvas/Feed/Content".
    GameObject* FindPath(std::string_view path) const;

    // Copies `original` with its components and settings under `parent` (a root when null).
    // References inside the copied subtree point into the copy. Awake/OnEnable of the copy run
    // before this returns.
    GameObject* Instantiate(const GameObject& original, GameObject* parent);
    void Destroy(GameObject* object);

    // The frame steps that belong to the scene.
    void BeginFrame() { ++frameCount; }
    void RunStartAndUpdate();
    void RunLateUpdate();
    void FlushDestroyed();
    void BroadcastApplicationFocus(bool hasFocus);

    int64_t FrameCount() const { return frameCount; }

    static constexpr size_t MaxReleasedPerFrame = 512;
    // Removed subtrees still waiting to be freed.
    size_t AwaitingRelease() const { return released.size(); }

    // Every behaviour of the active part of the tree, in walk order.
    std::vector<Behaviour*> CollectActiveBehaviours() const;

    // Bumped by every change that can change what a walk of the active tree finds, or in which
    // order: objects and behaviours made, added, moved, switched on or off, destroyed. A list
    // gathered by walking the tree stays right while this is unchanged (for every scene).
    static uint64_t TreeVersion() { return treeVersion; }
    static void NoteTreeChanged() { ++treeVersion; }

private:
    friend class GameObject;
    bool ShouldRun(const Behaviour* b, int64_t frame) const;
    static void CollectBehaviours(GameObject* object, std::vector<Behaviour*>& out, bool activeOnly);
    void EndBehavioursBelow(GameObject* object);
    void MarkRemoved(GameObject* object);
    void ReleaseSome();
    static void TakeRemoved(std::vector<std::unique_ptr<GameObject>>& list, size_t removedCount,
                            std::deque<std::unique_ptr<GameObject>>& removed);

    // The active behaviours as last walked, kept while the tree does not change; the walks of
    // a frame (and of frames in which nothing changes) take it instead of walking again.
    std::shared_ptr<const std::vector<Behaviour*>> ActiveBehaviours();

    static inline uint64_t treeVersion = 1;
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<GameObject*> pendingDestroy;
    std::deque<std::unique_ptr<GameObject>> released;
    std::vector<Behaviour*> endingBehaviours;
    std::vector<GameObject*> markingStack;
    std::shared_ptr<const std::vector<Behaviour*>> activeBehaviours;
    uint64_t activeBehavioursVersion = 0;
    int64_t frameCount = 0;
};

// Shorthands for the current scene.
GameObject* Instantiate(const GameObject& original, GameObject* parent);
void Destroy(GameObject* object);

} // namespace engine
