#pragma once
// The story's state and its rules, without a screen: the one progression that the game, `relaytool
// play` and the path tools share. Steps are shown one by one from the current block; a choice
// holds the story until it is answered (the steps of a block after its first choice are never
// reached); the answer given with ReviewIndex history entries goes into the review conversation
// first (once per playthrough), and the branch's last blocks return to the block that answer led
// to; at an ending any choice shown can be answered again, which cuts the story back to it: the
// history goes back to the entry of the block that holds the choice. Timing is left to the
// caller: each shown step carries its show delay, counted from the start of its block.
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/Guid.h"
#include "game/story/Block.h"

namespace game {

struct WalkStep {
    const BlockItem* Step = nullptr;
    engine::Guid Block;
    int Index = 0;           // the step's place in its block
    size_t HistoryEntry = 0; // the entry of the history whose block shows it
    int Answer = 0;          // for a choice: 1 or 2 once answered
};

// Where a player stands, as the record keeps it.
struct StoryPosition {
    std::vector<engine::Guid> History;
    int CurrentIndex = 0;
    engine::Guid BlockAfterReview;
    // For each history entry closed by a choice, the answer given (1 or 2; 0 where unknown): it
    // tells the two answers apart where both lead to the same block.
    std::vector<int> Answers;
};

class StoryWalk {
public:
    // The history length at which an answer leads into the review conversation.
    static constexpr size_t ReviewIndex = 10;

    // `blocks` (with the review blocks) must outlive the walk and hold `start`.
    StoryWalk(const std::map<engine::Guid, Block>& blocks, engine::Guid start);
    // The walk a record describes: every step of each past block up to the choice that closed
    // it, answered as the next entry says (the recorded answer where it agrees), then the first
    // CurrentIndex steps of the current block. Each history entry must lead to the next (CanLeadTo).
    StoryWalk(const std::map<engine::Guid, Block>& blocks, const StoryPosition& position);

    // The step that would be shown next, or null when the story waits for an answer, stands at
    // an ending, or has shown its current block to the end.
    const BlockItem* PendingStep() const;
    // Shows the pending step; null when there is none.
    const WalkStep* ShowPendingStep();
    // The review branch's last block has been shown: the story goes back to the block it left.
    bool IsReturnDue() const;
    void ReturnFromReview();
    // Shows the next step, taking the return out of the review branch on the way. Null when the
    // story waits: for an answer, at an ending.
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
    int CurrentIndex() const { return currentIndex; }
    // How many times a block was entered, the first one included.
    size_t BlocksEntered() const { return blocksEntered; }
    const Block& CurrentBlock() const { return blocks.at(history.back()); }
    // The block the review conversation returns to; empty before the branch was entered.
    const engine::Guid& BlockAfterReview() const { return blockAfterReview; }
    // The position to record: history, step, return block and the answers given.
    StoryPosition Position() const;

    // The step that closes a block: its first choice, or null for a block without one.
    static const BlockItem* ChoiceOf(const Block& block);
    // Whether the story can go from one block straight to another: by an answer of the block's
    // choice, into the review branch from a story block, or out of the branch to the block it
    // was entered for.
    static bool CanLeadTo(const std::map<engine::Guid, Block>& blocks, const engine::Guid& from,
                          const engine::Guid& to, const engine::Guid& blockAfterReview);

private:
    std::optional<engine::Guid> TargetOf(const WalkStep& choice, int which) const;
    void EnterBlock(const engine::Guid& guid);
    void LayOutPastBlock(size_t entry, const StoryPosition& position);
    void LayOutCurrentBlock(int shown);
    int AnswerLeadingTo(const BlockItem& choice, engine::Guid next, int recorded) const;

    const std::map<engine::Guid, Block>& blocks;
    std::vector<engine::Guid> history;
    std::vector<WalkStep> feed;
    int currentIndex = 0;
    size_t blocksEntered = 1;
    engine::Guid blockAfterReview;
    bool isStorePageOpened = false;
};

} // namespace game
