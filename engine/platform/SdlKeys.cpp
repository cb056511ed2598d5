/*
 * Maps physical keys to the engine's key codes and tells which of them may act again while held.
 */
#include "engine/platform/SdlKeys.h"

namespace engine {

// Scancodes name a key's position, not its letter or symbol, so the result does not depend on the
// keyboard layout. On false `key` is left as it was, so callers must test the result before
// reading it.
bool KeyForScancode(SDL_Scancode scancode, KeyCode& key) {
    switch (scancode) {
    case SDL_SCANCODE_ESCAPE: key = KeyCode::Escape; return true;
    case SDL_SCANCODE_AC_BACK: key = KeyCode::Back; return true;
    case SDL_SCANCODE_SPACE: key = KeyCode::Space; return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: key = KeyCode::Return; return true;
    case SDL_SCANCODE_1:
    case SDL_SCANCODE_KP_1: key = KeyCode::Digit1; return true;
    case SDL_SCANCODE_2:
    case SDL_SCANCODE_KP_2: key = KeyCode::Digit2; return true;
    case SDL_SCANCODE_UP: key = KeyCode::Up; return true;
    case SDL_SCANCODE_DOWN: key = KeyCode::Down; return true;
    case SDL_SCANCODE_LEFT: key = KeyCode::Left; return true;
    case SDL_SCANCODE_RIGHT: key = KeyCode::Right; return true;
    case SDL_SCANCODE_PAGEUP: key = KeyCode::PageUp; return true;
    case SDL_SCANCODE_PAGEDOWN: key = KeyCode::PageDown; return true;
    case SDL_SCANCODE_HOME: key = KeyCode::Home; return true;
    case SDL_SCANCODE_END: key = KeyCode::End; return true;
    default: return false;
    }
}

// Left and Right are not in the list, so holding one of them counts as a single press.
bool RepeatsWhenHeld(KeyCode key) {
    return key == KeyCode::Up || key == KeyCode::Down || key == KeyCode::PageUp || key == KeyCode::PageDown;
}

} // namespace engine
