#pragma once
// The story's progression without a screen, for playing it in a terminal: the rules of the
// game's conversation (conversation/GameProgression.cpp) over the same story model. Steps are
// shown one by one from the current block; a choice holds the story until it is answered; the
// answer given with ten history entries goes into the review conversation first (once per
// playthrough), and the branch's last blocks return to the block that answer led to; at an
// ending any choice shown can be answered again, which cuts the story back to it: the history
// goes back to the entry of the block that holds the choice. Timing is left to the caller:
// each shown step carries its show delay, counted from the start of its block.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Guid.h"
#include "game/story/Block.h"

namespace game {

struct WalkStep {
    const BlockItem* Step = nullptr;
    engine::Guid Block;
    size_t HistoryEntry = 0; // the entry of the history whose block shows it
    int Answer = 0;          // for a choice: 1 or 2 once answered
};

class StoryWalk {
public:
    // The history length at which an answer leads into the review conversation.
    static constexpr size_t ReviewIndex = 10;

    // `blocks` (with the review blocks) must outlive the walk and hold `start`.
    StoryWalk(const std::map<engine::Guid, Block>& blocks, engine::Guid start);

    // Shows the next step of the current block, or takes the return out of the review branch
    // when its last block has been shown. Null when the story waits: for an answer, at an ending.
    const WalkStep* Next();

    bool IsWaitingForAnswer() const;
    bool IsEnd() const;

    // Answers the choice the story waits at. False, changing nothing, when that answer leads to
    // a block the story does not have.
    bool Answer(int which);
    // At an ending: answers the choice at feed position `index` (again). False when it is not a
    // choice or its answer leads nowhere.
    bool Reanswer(size_t index, int which);
    // True once after an answer entered the rating block of the review (the game opens the
    // store page there).
    bool TakeStorePageOpened();

    const std::vector<WalkStep>& Feed() const { return feed; }
    const std::vector<engine::Guid>& History() const { return history; }
    // How many times a block was entered, the first one included.
    size_t BlocksEntered() const { return blocksEntered; }
    const Block& CurrentBlock() const { return blocks.at(history.back()); }
    // The block the review conversation returns to; empty before the branch was entered.
    const engine::Guid& BlockAfterReview() const { return blockAfterReview; }

private:
    std::optional<engine::Guid> TargetOf(const WalkStep& choice, int which) const;
    void EnterBlock(const engine::Guid& guid);

    const std::map<engine::Guid, Block>& blocks;
    std::vector<engine::Guid> history;
    std::vector<WalkStep> feed;
    int currentIndex = 0;
    size_t blocksEntered = 1;
    engine::Guid blockAfterReview;
    bool isStorePageOpened = false;
};

} // namespace game
