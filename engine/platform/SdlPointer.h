#pragma once
// SDL's pointer events as the engine's, shared by both SDL backends (the window, the browser).
#include <SDL.h>

#include "engine/platform/FrameEvents.h"

namespace engine {

void AddPointer(FrameEvents& events, PointerInput::Kind kind, float x, float y, float wheel = 0);

// Adds the pointer input of a mouse event (button, motion, wheel) at drawable pixels, `toDrawable`
// being drawable pixels per window unit. Only the left button counts; the mouse events SDL makes
// of touches are left out (SingleFinger follows the finger).
void TranslateMouse(const SDL_Event& e, float toDrawableX, float toDrawableY, FrameEvents& events);

// One pointer from a touch screen: the first finger down is followed until it lifts; other
// fingers are ignored.
class SingleFinger {
public:
    // Adds the pointer input of a finger event, at drawable pixels of a drawable of this size.
    void Translate(const SDL_TouchFingerEvent& finger, Uint32 type, float drawWidth, float drawHeight,
                   FrameEvents& events);

private:
    bool isDown = false;
    SDL_FingerID tracked = 0;
};

} // namespace engine
