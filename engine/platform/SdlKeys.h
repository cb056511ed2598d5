#pragma once
// SDL's keys as the engine's: the table both SDL backends (the window, the browser) share.
#include <SDL.h>

#include "engine/core/Input.h"

namespace engine {

// False for a key the engine does not know.
bool KeyForScancode(SDL_Scancode scancode, KeyCode& key);
// Held scroll keys keep scrolling; every other key acts once per press.
bool RepeatsWhenHeld(KeyCode key);

} // namespace engine
