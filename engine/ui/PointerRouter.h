#pragma once
// Routes the one pointer to the UI, in the input step of the frame. Each frame the platform
// queues what the pointer did (moves, press, release, wheel) and Process() handles them in
// order. A press goes to the topmost raycast-target graphic under the pointer (front to back in
// draw order, honouring canvas groups and clipping); the events go to the nearest object from
// it upward that handles them. A press and a release on the same clickable object is a click,
// unless the pointer moved more than the drag threshold in between: then the drag goes to the
// nearest scroll view and no click fires. The wheel goes to the scroll view under the pointer.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Scene;

struct PointerInput {
    enum class Kind { Move, Down, Up, Wheel };
    Kind kind = Kind::Move;
    Vector2 screenPosition{}; // layout units, top-left origin, y down
    float wheel = 0;          // notches, up positive
};

class PointerRouter {
public:
    static constexpr float DragThresholdPixels = 10;

    void Queue(const PointerInput& input) { queued.push_back(input); }
    void Process(Scene& scene);
    // The topmost graphic's object under a world point that input may reach, or null.
    static GameObject* Raycast(const Scene& scene, Vector2 world);
    // A press and a release on `object` itself, as a tap on it would give (no hit test).
    void ClickOn(GameObject* object);
    bool isPressed() const { return pressed; }
    void Reset();

private:
    void Press(Scene& scene, Vector2 world);
    void MoveTo(Vector2 world, float pixelScale);
    void Release(Scene& scene, Vector2 world);
    void Wheel(Scene& scene, Vector2 world, float notches);
    PointerEventData EventAt(Vector2 world) const;

    std::vector<PointerInput> queued;
    bool pressed = false;
    bool dragging = false;
    Vector2 pressWorld{};
    Vector2 lastWorld{};
    Ref<GameObject> pressTarget;
    Ref<GameObject> clickTarget;
    Ref<GameObject> dragTarget;
};

} // namespace engine
