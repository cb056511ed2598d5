/*
 * Moves a content rectangle up and down inside a view, driven by pointer drags, the wheel and
 * leftover velocity, and keeps a scroll handle in step. Drag events place the content at once;
 * LateUpdate measures its velocity meanwhile and, after the release, lets it coast or springs it
 * back. OutOfBoundsOffset is the shared measure: adding its result to the content's y brings the
 * content back to the limit it has passed.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Time.h"

namespace engine {

RectTransform* ScrollRect::ViewRect() const { return viewport ? viewport.Get() : rectTransform(); }

Vector2 ScrollRect::PointerInView(Vector2 world) const { return ViewRect()->WorldToLocal(world); }

// Positive means the content must move up to close a gap at the top, negative that it must move
// down to close one at the bottom. With the view's top at 50 and the content's at 30, the result
// is 20.
float ScrollRect::OutOfBoundsOffset() const {
    if (!content || !vertical) return 0;
    RectTransform* view = ViewRect();
    Rect viewBounds = view->rect();
    // The content's rectangle in the viewport's local frame (no rotation inside a scroll view).
    Matrix2D toView = view->worldMatrix().Inverse() * content->worldMatrix();
    Rect c = content->rect();
    float bottom = toView.Apply({c.x, c.y}).y;
    float top = toView.Apply({c.x, c.y + c.height}).y;
    float height = top - bottom;
    if (height < viewBounds.height) {
        // Short content rests against the top of the view.
        bottom = top - viewBounds.height;
    }
    // For short content both offsets come out equal, which leaves it a single resting place.
    float maxOffset = viewBounds.y + viewBounds.height - top;
    float minOffset = viewBounds.y - bottom;
    // The tolerance keeps rounding noise from counting as out of bounds and setting off a return
    // in MoveContent.
    if (maxOffset > 0.001f) return maxOffset;
    if (minOffset < -0.001f) return minOffset;
    return 0;
}

// Dereferences content unchecked, so callers test it first.
void ScrollRect::SetContentY(float y) {
    Vector2 p = content->anchoredPosition();
    if (p.y == y) return;
    content->SetAnchoredPosition({p.x, y});
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    if (!content || !isActiveAndEnabled()) return;
    dragging = true;
    currentVelocity = {};
    pointerStartY = PointerInView(e.position).y;
    contentStartY = ContentY();
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    if (!dragging || !content) return;
    float pointerDelta = PointerInView(e.position).y - pointerStartY;
    // Counted from the start of the drag, not from the last event, so the rubber-band damping
    // below does not pile up.
    float y = contentStartY + pointerDelta;
    SetContentY(y);
    if (elastic) {
        float offset = OutOfBoundsOffset();
        if (offset != 0) {
            float viewSize = ViewRect()->rect().height;
            // Keep only a rubber-band share of the part that is out of bounds.
            float over = -offset;
            // y - over is the limit itself. In a view 100 high, an overshoot of 100 keeps about
            // 35.5.
            SetContentY(y - over + RubberDelta(over, viewSize));
        }
    }
}

// With inertia on, the velocity that MoveContent blended during the drag stays and carries the
// content on.
void ScrollRect::OnEndDrag(const PointerEventData&) { dragging = false; }

void ScrollRect::OnScroll(const PointerEventData& e) {
    if (!content || !isActiveAndEnabled()) return;
    StopMovement();
    // Wheel up (positive) brings earlier content into view: the content moves down.
    SetContentY(ContentY() - e.scrollDelta.y * scrollSensitivity);
    // An elastic view may stay out of bounds here; MoveContent springs it back.
    if (!elastic) SetContentY(ContentY() + OutOfBoundsOffset());
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    // The move comes first, or the handle would show the previous frame's position.
    MoveContent();
    PlaceHandle();
}

void ScrollRect::PlaceHandle() {
    if (!verticalHandle) return;
    float view = ViewRect()->rect().height;
    float total = content->rect().height;
    // Sizes are fractions of the parent's height. A view of 100 over content of 400 gives size
    // 0.25; at ContentY 150 of a range of 300, down is 0.5 and the handle spans 0.375 to 0.625.
    float size = total > view && total > 0 ? std::fmax(minimumHandleSize, view / total) : 1.0f;
    float range = total - view;
    float down = range > 0 ? std::fmin(1.0f, std::fmax(0.0f, ContentY() / range)) : 0.0f;
    float top = 1 - down * (1 - size);
    Vector2 min = verticalHandle->anchorMin(), max = verticalHandle->anchorMax();
    verticalHandle->SetAnchors({min.x, top - size}, {max.x, top});
}

void ScrollRect::MoveContent() {
    float dt = Time::unscaledDeltaTime();
    // A zero step would divide by zero in the velocity measurement below.
    if (dt <= 0) return;
    float offset = OutOfBoundsOffset();
    if (!dragging && (offset != 0 || currentVelocity.y != 0)) {
        float y = ContentY();
        float speed = currentVelocity.y;
        if (elastic && offset != 0) {
            float target = y + offset;
            y = SmoothDamp(y, target, speed, elasticity, dt);
            // Near the end the damped steps fall below float resolution of a far-scrolled
            // content and would stall just out of bounds: finish the return exactly.
            if (std::fabs(speed) < 1) {
                speed = 0;
                if (std::fabs(target - y) < 0.5f) y = target;
            }
        } else if (inertia) {
            // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
            // speed of 1000 falls to 135 in one second, however many frames that takes.
            speed *= std::pow(decelerationRate, dt);
            if (std::fabs(speed) < 1) speed = 0;
            y += speed * dt;
        } else {
            speed = 0;
        }
        currentVelocity.y = speed;
        SetContentY(y);
        if (!elastic) {
            if (float o = OutOfBoundsOffset(); o != 0) {
                SetContentY(ContentY() + o);
                currentVelocity.y = 0;
            }
        }
    }
    if (dragging && inertia && hasPrevious) {
        float newVelocity = (ContentY() - previousY) / dt;
        // Blending smooths out uneven pointer steps: a frame of 0.02 s contributes a fifth, one of
        // 0.1 s or longer replaces the old value. Holding still before the release lets the
        // velocity fade.
        float k = std::fmin(dt * 10, 1.0f);
        currentVelocity.y += (newVelocity - currentVelocity.y) * k;
    }
    // Recorded outside drags too, so a drag's first frame has a position to compare with.
    previousY = ContentY();
    hasPrevious = true;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    float sign = overStretching < 0 ? -1.0f : 1.0f;
    // Follows 0.55 of a small overshoot, then flattens out and stays below viewSize.
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * sign;
}

// A critically damped spring towards target (the closed-form approximation from Game
// Programming Gems 4); it never overshoots.
float ScrollRect::SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    // Approximates exp(-x): for x = 1 it gives 1 / 2.715, about 0.368.
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step reached or crossed the target: going from 0 to 10, an output of 10.2
    // becomes 10 and the speed is dropped.
    if ((target - current > 0) == (output > target)) {
        output = target;
        speed = 0;
    }
    return output;
}

void ScrollRect::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Reference("content", content);
    v.Reference("viewport", viewport);
    v.Reference("verticalHandle", verticalHandle);
    v.Field("minimumHandleSize", minimumHandleSize);
    v.Field("vertical", vertical);
    v.Field("elastic", elastic);
    v.Field("elasticity", elasticity);
    v.Field("inertia", inertia);
    v.Field("decelerationRate", decelerationRate);
    v.Field("scrollSensitivity", scrollSensitivity);
}

} // namespace engine
