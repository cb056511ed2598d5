/*
 * Translates key codes to names and back by scanning one table, so both directions agree.
 */
#include "engine/core/Input.h"

#include <array>
#include <utility>

namespace engine {

namespace {
// The size must match the rows: with fewer rows, each leftover entry would pair Escape with an
// empty name.
constexpr std::array<std::pair<KeyCode, std::string_view>, 14> KeyNames = {{
    {KeyCode::Escape, "escape"},
    {KeyCode::Space, "space"},
    {KeyCode::Return, "return"},
    {KeyCode::Back, "back"},
    {KeyCode::Digit1, "1"},
    {KeyCode::Digit2, "2"},
    {KeyCode::Up, "up"},
    {KeyCode::Down, "down"},
    {KeyCode::Left, "left"},
    {KeyCode::Right, "right"},
    {KeyCode::PageUp, "pageup"},
    {KeyCode::PageDown, "pagedown"},
    {KeyCode::Home, "home"},
    {KeyCode::End, "end"},
}};
} // namespace

std::string_view KeyCodeName(KeyCode key) {
    for (const auto& [code, name] : KeyNames)
        if (code == key) return name;
    return "unknown";
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    // The match is exact and case-sensitive; "unknown" is not in the table, so it gives no key.
    for (const auto& [code, known] : KeyNames)
        if (known == name) return code;
    return std::nullopt;
}

} // namespace engine
