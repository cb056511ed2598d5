/*
 * Plays a story step by step over shared state: the history of blocks entered, the feed of steps
 * shown with their answers, and the index of the next step in the current block. Next shows steps
 * until a choice waits; Answer records the answer and enters a block, with the review conversation
 * put in between once. Whether the walk waits or has ended is read off the last step of the feed,
 * so restoring a position or answering again needs no separate flags.
 */
#include "game/story/StoryWalk.h"

#include <algorithm>
#include <utility>

#include "game/story/ReviewBlocks.h"

namespace game {

StoryWalk::StoryWalk(const std::map<engine::Guid, Block>& blocks, engine::Guid start) : blocks(blocks) {
    history.push_back(start);
}

StoryWalk::StoryWalk(const std::map<engine::Guid, Block>& blocks, const StoryPosition& position)
    : blocks(blocks), history(position.History), blockAfterReview(position.BlockAfterReview) {
    blocksEntered = history.size();
    for (size_t entry = 0; entry + 1 < history.size(); ++entry) LayOutPastBlock(entry, position);
    LayOutCurrentBlock(position.CurrentIndex);
}

void StoryWalk::LayOutPastBlock(size_t entry, const StoryPosition& position) {
    const Block& block = blocks.at(history[entry]);
    for (int i = 0; i < block.Count(); ++i) {
        const BlockItem& step = block[i];
        feed.push_back({&step, block.Guid, i, entry, 0});
        if (step.Type() != BlockItemType::Select) continue;
        int recorded = entry < position.Answers.size() ? position.Answers[entry] : 0;
        feed.back().Answer = AnswerLeadingTo(step, history[entry + 1], recorded);
        return;
    }
}

// The steps shown stop at the block's choice, as they do in play.
void StoryWalk::LayOutCurrentBlock(int shown) {
    const Block& block = CurrentBlock();
    currentIndex = 0;
    // A saved index outside the block is pulled in: 12 in a block of 7 steps becomes 7, and -1
    // becomes 0.
    int count = std::clamp(shown, 0, block.Count());
    while (currentIndex < count && !IsWaitingForAnswer()) ShowPendingStep();
}

// The answer that led from `choice` to the next entry. Into the review branch, the answer is
// the one whose block the branch returns to.
int StoryWalk::AnswerLeadingTo(const BlockItem& choice, engine::Guid next, int recorded) const {
    if (next == ReviewBlocks::reviewBlock1 && !blockAfterReview.IsEmpty() && choice.Block1() != next &&
        choice.Block2() != next)
        next = blockAfterReview;
    // The recorded answer decides when both lead to `next`: recorded 2 gives 2, recorded 0 gives
    // 1. A record that does not fit is overruled, so if only the second answer leads there, a
    // recorded 1 becomes 2.
    bool leads1 = choice.Block1() == next, leads2 = choice.Block2() == next;
    if (recorded == 1 && leads1) return 1;
    if (recorded == 2 && leads2) return 2;
    return leads1 ? 1 : 2;
}

const BlockItem* StoryWalk::PendingStep() const {
    if (IsWaitingForAnswer() || IsEnd()) return nullptr;
    const Block& block = CurrentBlock();
    return currentIndex < block.Count() ? &block[currentIndex] : nullptr;
}

const WalkStep* StoryWalk::ShowPendingStep() {
    const BlockItem* step = PendingStep();
    if (!step) return nullptr;
    feed.push_back({step, history.back(), currentIndex, history.size() - 1, 0});
    ++currentIndex;
    return &feed.back();
}

// PendingStep is also null at an open choice and at an ending, so both are ruled out separately.
bool StoryWalk::IsReturnDue() const {
    return !PendingStep() && !IsWaitingForAnswer() && !IsEnd() && currentIndex >= CurrentBlock().Count() &&
           !blockAfterReview.IsEmpty() && ReviewBlocks::IsExit(history.back());
}

void StoryWalk::ReturnFromReview() {
    if (IsReturnDue()) EnterBlock(blockAfterReview);
}

const WalkStep* StoryWalk::Next() {
    if (const WalkStep* shown = ShowPendingStep()) return shown;
    if (!IsReturnDue()) return nullptr;
    ReturnFromReview();
    // The return adds no step to the feed, so Next runs again to show the first step of the block
    // returned to.
    return Next();
}

bool StoryWalk::IsWaitingForAnswer() const {
    return !feed.empty() && feed.back().Step->Type() == BlockItemType::Select && feed.back().Answer == 0;
}

bool StoryWalk::IsEnd() const { return !feed.empty() && feed.back().Step->Type() == BlockItemType::Unknown; }

// Callers ask this before they change anything, so a refused answer leaves the walk as it was.
std::optional<engine::Guid> StoryWalk::TargetOf(const WalkStep& choice, int which) const {
    if (choice.Step->Type() != BlockItemType::Select || (which != 1 && which != 2)) return std::nullopt;
    engine::Guid target = which == 1 ? choice.Step->Block1() : choice.Step->Block2();
    if (!blocks.contains(target)) return std::nullopt;
    return target;
}

bool StoryWalk::Answer(int which) {
    if (!IsWaitingForAnswer()) return false;
    std::optional<engine::Guid> target = TargetOf(feed.back(), which);
    if (!target) return false;
    feed.back().Answer = which;
    if (*target == ReviewBlocks::reviewBlock) {
        isStorePageOpened = true;
    } else if (history.size() == ReviewIndex && blockAfterReview.IsEmpty()) {
        // The chosen block is kept for the return before the target is replaced. It is not cleared
        // afterwards, and being filled it stops a second detour, also after Reanswer has cut the
        // history back.
        blockAfterReview = *target;
        target = ReviewBlocks::reviewBlock1;
    }
    EnterBlock(*target);
    return true;
}

// No detour into the review conversation at an ending, and the store page stays closed.
bool StoryWalk::Reanswer(size_t index, int which) {
    if (!IsEnd() || index >= feed.size()) return false;
    std::optional<engine::Guid> target = TargetOf(feed[index], which);
    if (!target) return false;
    // Uses the feed entry before the feed is cut. A choice at feed index 8 in history entry 2
    // leaves 3 entries and 9 steps; the new block becomes entry 3.
    history.resize(feed[index].HistoryEntry + 1);
    feed.resize(index + 1);
    feed.back().Answer = which;
    EnterBlock(*target);
    return true;
}

bool StoryWalk::TakeStorePageOpened() { return std::exchange(isStorePageOpened, false); }

void StoryWalk::EnterBlock(const engine::Guid& guid) {
    history.push_back(guid);
    currentIndex = 0;
    ++blocksEntered;
}

StoryPosition StoryWalk::Position() const {
    // One answer per block already left: 4 entries give 3, so the history must not be empty. A
    // block left without an answer keeps 0.
    StoryPosition position{history, currentIndex, blockAfterReview, std::vector<int>(history.size() - 1, 0)};
    for (const WalkStep& step : feed)
        if (step.Answer != 0 && step.HistoryEntry < position.Answers.size()) position.Answers[step.HistoryEntry] = step.Answer;
    return position;
}

const BlockItem* StoryWalk::ChoiceOf(const Block& block) {
    for (const BlockItem& step : block)
        if (step.Type() == BlockItemType::Select) return &step;
    return nullptr;
}

bool StoryWalk::CanLeadTo(const std::map<engine::Guid, Block>& blocks, const engine::Guid& from,
                          const engine::Guid& to, const engine::Guid& blockAfterReview) {
    auto found = blocks.find(from);
    if (found == blocks.end()) return false;
    if (const BlockItem* choice = ChoiceOf(found->second); choice && (choice->Block1() == to || choice->Block2() == to))
        return true;
    // Besides the answers of a choice there are two ways on: the detour from a block outside the
    // review into its first block, and the return from an exit to the stored block.
    if (!ReviewBlocks::IsReview(from)) return to == ReviewBlocks::reviewBlock1;
    return ReviewBlocks::IsExit(from) && to == blockAfterReview;
}


} // namespace game
