/*
 * Finds a shortest run of answers from the story's main block to each block without a choice at
 * its end. A breadth-first search records in cameFrom how each block was first reached; the paths
 * are then read backwards from the endings, taken in document order.
 */
#include "game/story/StoryExamples.h"

#include <deque>
#include <unordered_map>

#include "game/story/BlockItemType.h"

namespace game {

namespace {
// Answer 0 marks the main block, where the walk back stops.
struct Step {
    engine::Guid From;
    int Answer = 0;
};

bool EndsInChoice(const Block& block) {
    return block.Count() > 0 && block[block.Count() - 1].Type() == BlockItemType::Select;
}
} // namespace

std::vector<ExamplePath> StoryExamples::ShortestPaths(const StoryScript& story) {
    // Breadth first from the first block, answer 1 before answer 2: the first arrival at a
    // block is by a shortest path, and the earliest 1 among those.
    std::unordered_map<engine::Guid, Step> cameFrom;
    std::deque<engine::Guid> queue;
    if (story.Blocks.count(story.MainBlock)) {
        cameFrom[story.MainBlock] = {};
        queue.push_back(story.MainBlock);
    }
    while (!queue.empty()) {
        engine::Guid guid = queue.front();
        queue.pop_front();
        const Block& block = story.Blocks.at(guid);
        if (!EndsInChoice(block)) continue;
        const BlockItem& choice = block[block.Count() - 1];
        for (int answer : {1, 2}) {
            engine::Guid next = answer == 1 ? choice.Block1() : choice.Block2();
            // Skips answers that lead to no block and blocks already reached, which also ends
            // loops in the story.
            if (!story.Blocks.count(next) || cameFrom.count(next)) continue;
            cameFrom[next] = {guid, answer};
            queue.push_back(next);
        }
    }
    std::vector<ExamplePath> examples;
    for (const engine::Guid& guid : story.DocumentOrder) {
        if (EndsInChoice(story.Blocks.at(guid))) continue;
        ExamplePath example;
        example.Ending = guid;
        example.IsReachable = cameFrom.count(guid) > 0;
        // If answer 2 of the main block leads to B and answer 1 of B to ending C, the walk inserts
        // C, B and main at the front, leaving Blocks as main, B, C and Answers as 2, 1.
        for (engine::Guid at = guid; example.IsReachable;) {
            example.Blocks.insert(example.Blocks.begin(), at);
            const Step& step = cameFrom.at(at);
            if (step.Answer == 0) break;
            example.Answers.insert(example.Answers.begin(), step.Answer);
            at = step.From;
        }
        examples.push_back(std::move(example));
    }
    return examples;
}

} // namespace game
