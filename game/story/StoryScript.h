#pragma once
// A story read into memory: the block table (kept in GUID order; only lookups and the count are
// used), the GUID of the story's first block, and the line of each block's start tag in the
// script, so that later checks can point authors at the right place.
#include <map>

#include "engine/core/Guid.h"
#include "game/story/Block.h"

namespace game {

struct StoryScript {
    std::map<engine::Guid, Block> Blocks;
    // The first block of the document, or the next one if the first has the all-zero GUID.
    // Empty when the script has no block.
    engine::Guid MainBlock;
    std::map<engine::Guid, int> BlockLines;
};

} // namespace game
