#pragma once
// A vertical scroll view: dragging moves `content` inside `viewport`; after a release the
// content keeps moving with its velocity, slowing down by decelerationRate per second; beyond
// either end it is pulled back elastically (and resists being dragged further: rubber band).
// The mouse wheel moves it by scrollSensitivity layout units per notch. Movement happens in
// the late step of the frame (LateUpdate), after every Update. `velocity` is in layout units
// per second, y up (positive: content moving up, revealing what lies below). A vertical handle,
// when set, is laid over its parent's height in the late step: as long as the view is against
// the content (never shorter than minimumHandleSize of it) and placed as far down as the view.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace engine {

class ScrollRect final : public ComponentBase<ScrollRect, Behaviour>, public PointerHandler {
public:
    static constexpr const char* StaticTypeName() { return "ScrollRect"; }

    Ref<RectTransform> content;
    Ref<RectTransform> viewport; // defaults to this object's rectangle
    Ref<RectTransform> verticalHandle;
    float minimumHandleSize = 0.08f;
    bool vertical = true;
    bool elastic = true;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 60;

    Vector2 velocity() const { return currentVelocity; }
    void SetVelocity(Vector2 value) { currentVelocity = value; }
    void StopMovement() { currentVelocity = {}; }
    bool isDragging() const { return dragging; }
    // How far the content stands beyond its allowed range (0 when inside).
    float OutOfBoundsOffset() const;

    bool Handles(PointerEventKind kind) const override {
        return kind == PointerEventKind::Drag || kind == PointerEventKind::Scroll;
    }
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;

    void LateUpdate() override;
    void Describe(FieldVisitor& v) override;

private:
    RectTransform* ViewRect() const;
    Vector2 PointerInView(Vector2 world) const;
    float ContentY() const { return content->anchoredPosition().y; }
    void MoveContent();
    void PlaceHandle();
    void SetContentY(float y);
    static float RubberDelta(float overStretching, float viewSize);
    static float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt);

    Vector2 currentVelocity{};
    bool dragging = false;
    float pointerStartY = 0;
    float contentStartY = 0;
    float previousY = 0;
    bool hasPrevious = false;
};

} // namespace engine
