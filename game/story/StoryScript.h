#pragma once
// A story read into memory: the block table (kept in GUID order; only lookups and the count are
// used), the GUID of the story's first block, and where each block stands in the script (its
// line and its place in document order), so that tools and later checks can point authors at it.
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/Guid.h"
#include "game/story/Block.h"

namespace game {

struct StoryScript {
    std::map<engine::Guid, Block> Blocks;
    // The first block of the document, or the next one if the first has the all-zero GUID.
    // Empty when the script has no block.
    engine::Guid MainBlock;
    std::unordered_map<engine::Guid, int> BlockLines;
    // The script's blocks in document order (the review blocks are not listed).
    std::vector<engine::Guid> DocumentOrder;
};

} // namespace game
