// Game's story progression: when the next message is shown, what an answer does, the rewind
// after an ending, and the save when the app loses focus.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "game/app/Game.h"
#include "game/items/BaseItem.h"
#include "game/story/ReviewBlocks.h"

namespace game {

void Game::UpdateContent() {
    engine::Ticks now = player.Now();
    if (!items.empty()) {
        isWait = items.back().GuiItem()->IsWait();
        if (isWait) return;
    }
    while (player.CurrentIndex < currentBlock->Count()) {
        BlockItem& step = (*currentBlock)[player.CurrentIndex];
        engine::Ticks due = player.BeginTime() + step.ShowDelay;
        if (now < due) break;
        if (GameItem* item = AddBlock(step, due)) {
            BaseItem* gui = item->GuiItem();
            gui->BeginAnimation();
            isWait = gui->IsWait();
            if (!firstUpdate) PlayNewMessageSound();
            if (player.ScrollToItem < 0) StartFollowScroll();
            DeactiveTrails();
        }
        ++player.CurrentIndex;
        if (isWait) return;
    }
    if (player.CurrentIndex < currentBlock->Count()) return;
    // Only the review branch's last blocks end without a choice or an ending; the check on the
    // block keeps a block whose steps all lack a template from re-entering the return each frame.
    if (!player.BlockAfterReview.IsEmpty() && !IsEnd() && ReviewBlocks::IsExit(currentBlock->Guid))
        Select(nullptr, player.BlockAfterReview);
}

void Game::StartFollowScroll() {
    scrollFrom = ContentPosition();
    scrollTo = std::max(ContentHeight() - height, 0.0f);
    if (scrollFrom != scrollTo) scrollTicks = 0;
}

GameItem* Game::AddBlock(BlockItem& block, engine::Ticks time) {
    if (!Template(block)) return nullptr;
    BaseItem* gui = BaseItem::Create(block, time);
    if (!gui) return nullptr;
    if (items.empty()) SetContentHeight(topIndent + bottomIndent);
    gui->SetY(topIndent - ContentHeight());
    SetContentHeight(ContentHeight() + gui->Height());
    items.emplace_back(block, gui);
    return &items.back();
}

bool Game::IsEnd() const { return !items.empty() && items.back().BlockItem().Type() == BlockItemType::Unknown; }

bool Game::Select(BlockItem* item, const Guid& target) {
    // The story never names a missing block; a damaged one leaves the choice unanswered rather
    // than let the history name a block the game cannot show.
    if (!blocks.count(target)) {
        std::fprintf(stderr, "relay: the answer leads to block %s, which the story does not have\n",
                     target.ToString().c_str());
        return false;
    }
    Guid guid = target;
    PlayButtonSound();
    if (IsEnd()) {
        RewindTo(item);
        UpdateGui(true);
    } else {
        EnterReviewHooks(guid);
    }
    EnterBlock(guid);
    return true;
}

// The review branch: the rating block opens the store page; the answer given with exactly
// reviewIndex history entries goes into the branch first, once per player record.
void Game::EnterReviewHooks(Guid& guid) {
    if (guid == reviewBlock) {
        Rate();
    } else if (player.History.size() == static_cast<size_t>(reviewIndex) && player.BlockAfterReview.IsEmpty()) {
        player.BlockAfterReview = guid;
        guid = reviewBlock1;
    }
}

void Game::EnterBlock(const Guid& guid) {
    if (!player.History.empty()) engine::Analytics::LevelEnd(player.History.back().ToString());
    engine::Analytics::LevelStart(guid.ToString());
    player.History.push_back(guid);
    currentBlock = &blocks.at(guid);
    player.SetBeginTime(player.Now());
    player.CurrentIndex = 0;
    player.ScrollToItem = -1;
    Save();
}

// Cuts the feed back to the re-answered choice. The history goes back to the entry of the block
// that holds the choice, so entries without a choice item of their own (the return from the
// review branch) leave with the items that followed them.
void Game::RewindTo(const BlockItem* item) {
    // Objects of an earlier rewind still on their way out go now rather than stay behind.
    for (Ref<engine::GameObject>& object : removeContent)
        if (object) engine::Destroy(object.Get());
    removeContent.clear();
    size_t k = 0;
    while (k < items.size() && &items[k].BlockItem() != item) ++k;
    if (k == items.size()) return;
    std::optional<size_t> entry = HistoryEntryOfItem(k);
    int removedChoices = 0;
    while (items.size() > k + 1) {
        const GameItem& last = items.back();
        if (last.BlockItem().Type() == BlockItemType::Select) ++removedChoices;
        if (BaseItem* gui = last.GuiItem()) removeContent.emplace_back(gui->gameObject());
        items.pop_back();
    }
    size_t keep = entry ? *entry + 1 : player.History.size() - std::min<size_t>(player.History.size(), removedChoices + 1);
    if (player.History.size() > keep) player.History.resize(keep);
}

// The history entry whose block shows feed item `index`, found by laying the history out as the
// rebuild does; none when the feed does not follow the history (it always should).
std::optional<size_t> Game::HistoryEntryOfItem(size_t index) const {
    size_t next = 0;
    for (size_t entry = 0; entry < player.History.size(); ++entry) {
        auto found = blocks.find(player.History[entry]);
        if (found == blocks.end()) return std::nullopt;
        const Block& block = found->second;
        bool isCurrent = entry + 1 == player.History.size();
        int shown = isCurrent ? std::min(player.CurrentIndex, block.Count()) : block.Count();
        for (int i = 0; i < shown; ++i) {
            if (!Template(block[i])) continue;
            if (next >= items.size() || &items[next].BlockItem() != &block[i]) return std::nullopt;
            if (next == index) return entry;
            ++next;
        }
    }
    return std::nullopt;
}

void Game::PlayNewMessageSound() {
    if (!messageSoundObject) messageSoundObject = CopyUnderGame(MessageSound);
    if (messageSoundObject)
        if (auto* source = messageSoundObject->GetComponent<engine::AudioSource>()) source->Play();
}

void Game::OnApplicationFocus(bool hasFocus) {
    if (hasFocus) {
        if (GetScrollItem() == player.ScrollToItem) player.ScrollToItem = -1;
        return;
    }
    if (firstUpdate) return;
    player.ScrollToItem = GetScrollItem();
    Save();
}

} // namespace game
