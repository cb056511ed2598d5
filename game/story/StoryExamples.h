#pragma once
// For every ending of a story script, one way to play into it: the shortest list of answers
// from the story's first block (fewest answers; among equals, the one that answers 1 earliest),
// with the blocks it passes. The review conversation is not in the list: the game puts it in
// front of the tenth answer's block, so a player (or a test) answers it there as well.
#include <vector>

#include "engine/core/Guid.h"
#include "game/story/StoryScript.h"

namespace game {

struct ExamplePath {
    engine::Guid Ending;
    bool IsReachable = false;
    std::vector<int> Answers;          // 1 or 2, one per choice on the way
    std::vector<engine::Guid> Blocks;  // from the first block to the ending block
};

class StoryExamples {
public:
    // One entry per ending block, in document order.
    static std::vector<ExamplePath> ShortestPaths(const StoryScript& story);
};

} // namespace game
