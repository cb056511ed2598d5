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

} // namespace game
