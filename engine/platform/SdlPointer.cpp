/*
 * Turns SDL mouse and finger events into entries appended to FrameEvents::Pointer, so several in
 * one frame keep their arrival order. Mouse positions come in window units and are multiplied by a
 * scale, while finger positions come as fractions of the window and are multiplied by the
 * drawable's size. Only the finger path keeps state between events, so one SingleFinger has to see
 * a touch from start to end.
 */
#include "engine/platform/SdlPointer.h"

namespace engine {

void AddPointer(FrameEvents& events, PointerInput::Kind kind, float x, float y, float wheel) {
    PointerInput input;
    input.kind = kind;
    input.screenPosition = {x, y};
    input.wheel = wheel;
    events.Pointer.push_back(input);
}

void TranslateMouse(const SDL_Event& e, float toDrawableX, float toDrawableY, FrameEvents& events) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
        AddPointer(events, e.type == SDL_MOUSEBUTTONDOWN ? PointerInput::Kind::Down : PointerInput::Kind::Up,
                   e.button.x * toDrawableX, e.button.y * toDrawableY);
        return;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        AddPointer(events, PointerInput::Kind::Move, e.motion.x * toDrawableX, e.motion.y * toDrawableY);
        return;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
        // A flipped wheel reports its amount with the sign reversed: -1.5 becomes 1.5 here, so a
        // sign means the same direction in both modes.
        float notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
        if (notches != 0)
            AddPointer(events, PointerInput::Kind::Wheel, e.wheel.mouseX * toDrawableX, e.wheel.mouseY * toDrawableY,
                       notches);
        return;
    }
    default:
        return;
    }
}

void SingleFinger::Translate(const SDL_TouchFingerEvent& finger, Uint32 type, float drawWidth, float drawHeight,
                             FrameEvents& events) {
    float x = finger.x * drawWidth, y = finger.y * drawHeight;
    switch (type) {
    case SDL_FINGERDOWN:
        if (isDown) return;
        isDown = true;
        tracked = finger.fingerId;
        AddPointer(events, PointerInput::Kind::Down, x, y);
        return;
    case SDL_FINGERMOTION:
        if (isDown && finger.fingerId == tracked) AddPointer(events, PointerInput::Kind::Move, x, y);
        return;
    case SDL_FINGERUP:
        // Without the id check, lifting an ignored finger would release the pointer while the
        // tracked one still presses. A finger left resting afterwards stays ignored until it
        // touches down again.
        if (!isDown || finger.fingerId != tracked) return;
        isDown = false;
        AddPointer(events, PointerInput::Kind::Up, x, y);
        return;
    default:
        return;
    }
}

} // namespace engine
