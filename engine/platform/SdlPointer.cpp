#include "engine/platform/SdlPointer.h"

namespace engine {

void AddPointer(FrameEvents& events, PointerInput::Kind kind, float x, float y, float wheel) {
    PointerInput input;
    input.kind = kind;
    input.screenPosition = {x, y};
    input.wheel = wheel;
    events.Pointer.push_back(input);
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
        if (!isDown || finger.fingerId != tracked) return;
        isDown = false;
        AddPointer(events, PointerInput::Kind::Up, x, y);
        return;
    default:
        return;
    }
}

} // namespace engine
