#pragma once
// Keys and the one pointer, as seen this frame. The platform fills it at the start of each frame
// (EndFrame clears the per-frame parts). Pointer positions are in screen layout units (top-left
// origin, y down).
#include <set>

#include "engine/core/Vector2.h"

namespace engine {

enum class KeyCode { Escape, Space, Return, Back };

class Input {
public:
    static bool GetKeyDown(KeyCode key) { return keysDown.count(key) > 0; }
    static Vector2 pointerPosition() { return pointer; }
    static bool pointerPressed() { return pressed; }

    static void PressKey(KeyCode key) { keysDown.insert(key); }
    static void SetPointer(Vector2 position, bool isPressed) {
        pointer = position;
        pressed = isPressed;
    }
    static void EndFrame() { keysDown.clear(); }
    static void Reset() {
        keysDown.clear();
        pointer = {};
        pressed = false;
    }

private:
    static inline std::set<KeyCode> keysDown;
    static inline Vector2 pointer{};
    static inline bool pressed = false;
};

} // namespace engine
