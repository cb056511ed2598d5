#pragma once
// The kind of a story step. The values are stored as 32-bit integers (the save file and the
// tools use them).
#include <cstdint>

namespace game {

enum class BlockItemType : int32_t {
    Unknown = 0, // the ending of a block that does not end in a choice
    Text = 1,    // one incoming message
    Select = 2,  // a choice between two answers
    Wait = 3,    // a notice that the other side is away
};

// The name of a kind as the tools and the state dump print it.
inline const char* BlockItemTypeName(BlockItemType type) {
    switch (type) {
    case BlockItemType::Text: return "Text";
    case BlockItemType::Select: return "Select";
    case BlockItemType::Wait: return "Wait";
    case BlockItemType::Unknown: break;
    }
    return "Unknown";
}

} // namespace game
