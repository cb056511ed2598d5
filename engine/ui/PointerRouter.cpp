/*
 * Turns queued pointer input into handler calls. Process converts each input to world units and
 * passes it to Press, MoveTo, Release or Wheel. Press hit-tests once and stores separate targets
 * for press, click and drag; later moves use the stored one, so a drag keeps its object when the
 * pointer leaves it. EventAt measures delta from lastWorld, so a step that should report movement
 * must build its event before updating lastWorld.
 */
#include "engine/ui/PointerRouter.h"

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
Canvas* MainCanvas(const Scene& scene) {
    for (auto& r : scene.Roots())
        if (r->activeSelf())
            if (auto* c = r->GetComponent<Canvas>()) return c;
    return nullptr;
}

// The cast from void* adjusts nothing, so each entry must already point at the PointerHandler
// base. Null is accepted, so callers can pass an empty target.
PointerHandler* HandlerOn(GameObject* object, PointerEventKind kind) {
    if (!object) return nullptr;
    for (void* found : object->ComponentsOfType<PointerHandler>())
        if (auto* h = static_cast<PointerHandler*>(found); h->Handles(kind)) return h;
    return nullptr;
}

GameObject* FindHandlerObject(GameObject* from, PointerEventKind kind) {
    for (GameObject* o = from; o; o = o->parent())
        if (HandlerOn(o, kind)) return o;
    return nullptr;
}

// The clip is tested in world units but the rectangle in local ones, so rotated and scaled
// graphics are hit by their own shape.
bool HitsGraphic(const GameObject& object, Vector2 world) {
    auto* g = object.GetComponent<Graphic>();
    if (!g || !g->raycastTarget || !g->enabled() || !object.rectTransform()) return false;
    Rect clip;
    if (RectMask::ClipRectFor(&object, clip) && !clip.Contains(world)) return false;
    Vector2 local = object.rectTransform()->WorldToLocal(world);
    return object.rectTransform()->rect().Contains(local);
}

// Visits parents before children and siblings in order, each hit replacing the last. Children are
// tried even when the parent is missed, as they may lie outside it; the early returns drop the
// whole subtree.
void RaycastTree(GameObject* object, Vector2 world, GameObject*& topmost) {
    if (!object->activeSelf() || object->IsDestroyPending()) return;
    if (auto* group = object->GetComponent<CanvasGroup>(); group && !group->blocksRaycasts) return;
    if (HitsGraphic(*object, world)) topmost = object; // later in draw order is in front
    for (auto& child : object->Children()) RaycastTree(child.get(), world, topmost);
}
} // namespace

GameObject* PointerRouter::Raycast(const Scene& scene, Vector2 world) {
    GameObject* topmost = nullptr;
    for (auto& r : scene.Roots()) RaycastTree(r.get(), world, topmost);
    return topmost;
}

void PointerRouter::Reset() {
    queued.clear();
    pressed = dragging = false;
    pressTarget.Set(nullptr);
    clickTarget.Set(nullptr);
    dragTarget.Set(nullptr);
}

PointerEventData PointerRouter::EventAt(Vector2 world) const {
    PointerEventData e;
    e.position = world;
    e.pressPosition = pressWorld;
    e.delta = world - lastWorld;
    e.dragging = dragging;
    return e;
}

void PointerRouter::Process(Scene& scene) {
    Canvas* canvas = MainCanvas(scene);
    float height = canvas && canvas->rectTransform() ? canvas->rectTransform()->rect().height : 0;
    float scale = canvas ? canvas->scaleFactor() : 1;
    // Input that a handler queues while this runs lands in the emptied queue and waits for the
    // next call.
    auto inputs = std::move(queued);
    queued.clear();
    for (const auto& input : inputs) {
        Vector2 world{input.screenPosition.x, height - input.screenPosition.y};
        switch (input.kind) {
        case PointerInput::Kind::Down: Press(scene, world); break;
        case PointerInput::Kind::Move: MoveTo(world, scale); break;
        case PointerInput::Kind::Up:
            // The last stretch counts towards the drag threshold first, so a press that jumps far
            // and lifts at once can end as a drag, not a click.
            MoveTo(world, scale);
            Release(scene, world);
            break;
        case PointerInput::Kind::Wheel: Wheel(scene, world, input.wheel); break;
        }
        lastWorld = world;
    }
}

void PointerRouter::Press(Scene& scene, Vector2 world) {
    // A second press without a release ends the first at its last position, so the old targets
    // still get their closing events.
    if (pressed) Release(scene, lastWorld);
    pressed = true;
    dragging = false;
    pressWorld = lastWorld = world;
    GameObject* hit = Raycast(scene, world);
    pressTarget.Set(FindHandlerObject(hit, PointerEventKind::Down));
    clickTarget.Set(FindHandlerObject(hit, PointerEventKind::Click));
    dragTarget.Set(FindHandlerObject(hit, PointerEventKind::Drag));
    if (auto* h = HandlerOn(pressTarget.Get(), PointerEventKind::Down)) h->OnPointerDown(EventAt(world));
}

void PointerRouter::MoveTo(Vector2 world, float pixelScale) {
    if (!pressed) return;
    Vector2 moved = world - pressWorld;
    // The threshold is in pixels: a move of 6 units is 12 pixels at scale 2 and starts a drag, but
    // not at scale 1. Without a drag target no drag starts, and a click stays possible at any
    // distance.
    float distancePixels = std::sqrt(moved.x * moved.x + moved.y * moved.y) * pixelScale;
    if (!dragging && distancePixels > DragThresholdPixels && dragTarget) {
        dragging = true;
        if (auto* h = HandlerOn(dragTarget.Get(), PointerEventKind::Drag)) h->OnBeginDrag(EventAt(pressWorld));
    }
    // The first OnDrag comes right after OnBeginDrag. Its delta is just the latest step; the
    // travel before the threshold shows only in position minus pressPosition.
    if (dragging && !(world == lastWorld))
        if (auto* h = HandlerOn(dragTarget.Get(), PointerEventKind::Drag)) h->OnDrag(EventAt(world));
    lastWorld = world;
}

void PointerRouter::Release(Scene& scene, Vector2 world) {
    if (!pressed) return;
    pressed = false;
    // Built before dragging is cleared, so the handlers below can tell how the press ended.
    PointerEventData e = EventAt(world);
    if (auto* h = HandlerOn(pressTarget.Get(), PointerEventKind::Up)) h->OnPointerUp(e);
    if (!dragging && clickTarget) {
        // Hit-tested after OnPointerUp, so a change that handler makes to the scene counts in
        // deciding the click.
        GameObject* hit = Raycast(scene, world);
        if (FindHandlerObject(hit, PointerEventKind::Click) == clickTarget.Get())
            if (auto* h = HandlerOn(clickTarget.Get(), PointerEventKind::Click)) h->OnPointerClick(e);
    }
    if (dragging)
        if (auto* h = HandlerOn(dragTarget.Get(), PointerEventKind::Drag)) h->OnEndDrag(e);
    dragging = false;
    pressTarget.Set(nullptr);
    clickTarget.Set(nullptr);
    dragTarget.Set(nullptr);
}

// Finds both objects before calling a handler, and does not itself touch the stored press state.
void PointerRouter::ClickOn(GameObject* object) {
    PointerEventData e;
    if (object && object->rectTransform()) e.position = e.pressPosition = object->rectTransform()->worldPosition();
    GameObject* down = FindHandlerObject(object, PointerEventKind::Down);
    GameObject* click = FindHandlerObject(object, PointerEventKind::Click);
    if (auto* h = HandlerOn(down, PointerEventKind::Down)) h->OnPointerDown(e);
    if (auto* h = HandlerOn(down, PointerEventKind::Up)) h->OnPointerUp(e);
    if (auto* h = HandlerOn(click, PointerEventKind::Click)) h->OnPointerClick(e);
}

void PointerRouter::Wheel(Scene& scene, Vector2 world, float notches) {
    GameObject* target = FindHandlerObject(Raycast(scene, world), PointerEventKind::Scroll);
    if (auto* h = HandlerOn(target, PointerEventKind::Scroll)) {
        PointerEventData e = EventAt(world);
        e.scrollDelta = {0, notches};
        h->OnScroll(e);
    }
}

} // namespace engine
