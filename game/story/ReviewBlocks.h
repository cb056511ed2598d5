#pragma once
// The built-in review conversation: eight blocks made in code, added to the block table after
// the story script. They start at once (show delay 0) and get no ending step.
#include <map>
#include <vector>

#include "engine/core/Guid.h"
#include "game/story/Block.h"

namespace game {

class ReviewBlocks {
public:
    static const engine::Guid reviewBlock1;
    static const engine::Guid reviewBlock2;
    static const engine::Guid reviewBlock3;
    static const engine::Guid reviewBlock4;
    static const engine::Guid reviewBlock5;
    static const engine::Guid reviewBlock6;
    static const engine::Guid reviewBlock7;
    // The rating block: entering it opens the store page.
    static const engine::Guid reviewBlock;

    // The eight GUIDs in the order they are added.
    static std::vector<engine::Guid> Guids();
    static bool IsReview(const engine::Guid& guid);
    // The blocks that end the branch: when they have been shown the story returns to the block
    // the branch was entered for.
    static bool IsExit(const engine::Guid& guid);

    // Makes a block of `items` under `guid` and adds it to `blocks`. Throws StoryError when the
    // table already holds that GUID.
    static void AddReviewBlock(std::map<engine::Guid, Block>& blocks, engine::Guid guid, std::vector<BlockItem> items);
    // Adds all eight blocks, reviewBlock1 .. reviewBlock7 and then reviewBlock.
    static void AddAll(std::map<engine::Guid, Block>& blocks);
};

} // namespace game
