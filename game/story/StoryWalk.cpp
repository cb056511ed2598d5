#include "game/story/StoryWalk.h"

#include <utility>

#include "game/story/ReviewBlocks.h"

namespace game {

StoryWalk::StoryWalk(const std::map<engine::Guid, Block>& blocks, engine::Guid start) : blocks(blocks) {
    history.push_back(start);
}

const WalkStep* StoryWalk::Next() {
    if (IsWaitingForAnswer() || IsEnd()) return nullptr;
    const Block& block = CurrentBlock();
    if (currentIndex < block.Count()) {
        feed.push_back({&block[currentIndex], block.Guid, history.size() - 1, 0});
        ++currentIndex;
        return &feed.back();
    }
    if (blockAfterReview.IsEmpty() || !ReviewBlocks::IsExit(block.Guid)) return nullptr;
    EnterBlock(blockAfterReview);
    return Next();
}

bool StoryWalk::IsWaitingForAnswer() const {
    return !feed.empty() && feed.back().Step->Type() == BlockItemType::Select && feed.back().Answer == 0;
}

bool StoryWalk::IsEnd() const { return !feed.empty() && feed.back().Step->Type() == BlockItemType::Unknown; }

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
        blockAfterReview = *target;
        target = ReviewBlocks::reviewBlock1;
    }
    EnterBlock(*target);
    return true;
}

// As the game does at an ending: no detour into the review conversation, and the store page
// stays closed.
bool StoryWalk::Reanswer(size_t index, int which) {
    if (!IsEnd() || index >= feed.size()) return false;
    std::optional<engine::Guid> target = TargetOf(feed[index], which);
    if (!target) return false;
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

} // namespace game
