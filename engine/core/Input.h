#pragma once
// Keys and the one pointer, as seen this frame. The platform fills it at the start of each frame
// (EndFrame clears the per-frame parts). Pointer positions are in screen layout units (top-left
// origin, y down). A key held down is reported again on each of the system's key repeats.
#include <optional>
#include <set>
#include <string_view>

#include "engine/core/Vector2.h"

namespace engine {

enum class KeyCode { Escape, Space, Return, Back, Digit1, Digit2, Up, Down, Left, Right, PageUp, PageDown, Home, End };

// The key's name in scenario scripts and messages ("escape", "1", "pageup" …), and back.
std::string_view KeyCodeName(KeyCode key);
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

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
