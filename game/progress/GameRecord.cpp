// Game's player record: reading the story, restoring or starting the record, repairing a history
// saved with an earlier script, rebuilding the feed from the record, saving, the story clock.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/app/Game.h"
#include "game/items/BaseItem.h"
#include "game/items/SelectItem.h"
#include "game/progress/HistoryRepair.h"
#include "game/progress/SaveFile.h"
#include "game/story/ReviewBlocks.h"
#include "game/story/StoryError.h"
#include "game/story/StoryReader.h"

namespace game {

void Game::Load() {
    if (blocks.empty()) {
        ReadStory();
        if (!loadError.empty()) return;
    }
    if (!StartAtBlock.IsEmpty()) {
        if (!blocks.count(StartAtBlock)) {
            loadError = "--start-at: the story has no block " + StartAtBlock.ToString();
            return;
        }
        ResetPlayer();
        player.History = {StartAtBlock};
    } else {
        RestorePlayer();
    }
    RebuildFeed();
}

// The feed as the record describes it: every step of each past block, the answer taken at the
// choice that closed it, then the steps of the current block already shown. Nothing animates
// and nothing sounds.
void Game::RebuildFeed() {
    ClearFeed();
    currentBlock = &blocks.at(player.History.back());
    for (size_t entry = 0; entry + 1 < player.History.size(); ++entry) AddPastBlock(entry);
    AddShownStepsOfCurrentBlock();
    UpdateGui(false);
    ScrollToItem(player.ScrollToItem);
}

void Game::ClearFeed() {
    if (Content)
        for (const auto& child : Content->gameObject()->Children())
            if (child->GetComponent<BaseItem>()) engine::Destroy(child.get());
    items.clear();
}

void Game::AddPastBlock(size_t entry) {
    Block& block = blocks.at(player.History[entry]);
    GameItem* item = nullptr;
    for (BlockItem& step : block) item = AddBlock(step, engine::MinDateTimeTicks);
    auto* choice = item ? dynamic_cast<game::SelectItem*>(item->GuiItem()) : nullptr;
    if (!choice) return;
    Guid next = player.History[entry + 1];
    // The answer that led into the review branch is the one whose block the branch returns to.
    if (next == reviewBlock1 && !ReviewBlocks::IsReview(block.Guid) && !player.BlockAfterReview.IsEmpty())
        next = player.BlockAfterReview;
    if (choice->BlockItem->Block1() == next)
        choice->Select1();
    else
        choice->Select2();
}

// The clock stands at least at the show delay of the last step shown, so the next one follows
// after at most its usual gap.
void Game::AddShownStepsOfCurrentBlock() {
    for (int i = 0; i < player.CurrentIndex && i < currentBlock->Count(); ++i) {
        BlockItem& step = (*currentBlock)[i];
        AddBlock(step, engine::MinDateTimeTicks);
        if (player.TimeDelta < step.ShowDelay) player.TimeDelta = step.ShowDelay;
    }
}

void Game::ReadStory() {
    std::filesystem::path path = engine::Resources::PathOf("data");
    if (Preloaded && Preloaded->File == path) {
        blocks = std::move(Preloaded->Script.Blocks);
        mainBlock = Preloaded->Script.MainBlock;
        Preloaded.reset();
    } else if (!ReadStoryFile(path)) {
        return;
    }
    if (mainBlock.IsEmpty()) {
        loadError = path.string() + ": the story script has no block";
        blocks.clear();
    }
}

bool Game::ReadStoryFile(const std::filesystem::path& path) {
    std::optional<std::string> text = engine::Resources::LoadText("data");
    if (!text) {
        loadError = path.string() + ": cannot read the story script";
        return false;
    }
    try {
        StoryScript script = StoryReader::ReadWithReviewBlocks(*text, path.string());
        blocks = std::move(script.Blocks);
        mainBlock = script.MainBlock;
    } catch (const StoryError& e) {
        loadError = e.what();
        blocks.clear();
        return false;
    }
    return true;
}

void Game::RestorePlayer() {
    SaveFile file(engine::Application::persistentDataPath());
    LoadResult loaded = file.Load();
    // Play goes on with a fresh record; the player is told at once that it will not be kept.
    if (loaded.Status == LoadStatus::NotAFile) ReportSaveFailure(loaded.Error, SaveFailure::NotAFile);
    if (loaded.Status == LoadStatus::Unreadable)
        std::fprintf(stderr, "relay: %s; starting a new story%s\n", loaded.Error.c_str(),
                     loaded.KeptAside ? " (the old file is kept beside it as save.dat.unreadable)" : "");
    if (!loaded.Player || loaded.Player->History.empty()) {
        ResetPlayer();
        return;
    }
    player = std::move(*loaded.Player);
    RepairHistoryOrReset(file);
    ForgetMissingReturnBlock();
    // A damaged or crafted file may hold any step number; the steps shown lie within the block.
    if (!player.History.empty()) {
        int count = blocks.at(player.History.back()).Count();
        player.CurrentIndex = std::clamp(player.CurrentIndex, 0, count);
    }
}

// A save written against an earlier script may name blocks this script no longer has, or
// steps that no longer lead where they did. The longest sound beginning of the history is kept,
// and the file as it was is kept aside, so nothing of the player's is lost.
void Game::RepairHistoryOrReset(const SaveFile& file) {
    auto exists = [this](const Guid& g) { return blocks.count(g) > 0; };
    auto canLeadTo = [this](const Guid& from, const Guid& to) { return CanLeadTo(from, to); };
    HistoryRepairStatus repair = RepairHistory(player, exists, canLeadTo);
    if (repair == HistoryRepairStatus::Unchanged) return;
    std::error_code ec;
    std::filesystem::copy_file(file.Path(), file.UnreadablePath(), std::filesystem::copy_options::overwrite_existing, ec);
    if (repair == HistoryRepairStatus::Emptied) {
        std::fprintf(stderr, "relay: the saved story does not fit this script; starting a new story\n");
        ResetPlayer();
        return;
    }
    std::fprintf(stderr, "relay: the saved story was cut back to the part this script still has\n");
}

// The review branch returns to BlockAfterReview. When this script no longer has that block, the
// story goes back to the answer that led into the branch, which can be given again.
void Game::ForgetMissingReturnBlock() {
    if (player.BlockAfterReview.IsEmpty() || blocks.count(player.BlockAfterReview)) return;
    SaveFile(engine::Application::persistentDataPath()).KeepAside();
    auto entry = std::find(player.History.begin(), player.History.end(), reviewBlock1);
    if (entry != player.History.end() && entry != player.History.begin()) {
        player.History.erase(entry, player.History.end());
        player.CurrentIndex = 0;
        player.SetBeginTime(player.Now());
        player.ScrollToItem = -1;
    }
    player.BlockAfterReview = Guid();
    std::fprintf(stderr, "relay: the saved story returns from the review to a block this script does not have; "
                         "going back to the answer before it (the file as it was is kept as save.dat.unreadable)\n");
}

// Whether the story can go from one block straight to another: by an answer of its choice, into
// the review branch from a story block, or out of the branch to the block it was entered for.
bool Game::CanLeadTo(const Guid& from, const Guid& to) const {
    const Block& block = blocks.at(from);
    if (block.Count() > 0) {
        const BlockItem& last = block[block.Count() - 1];
        if (last.Type() == BlockItemType::Select && (last.Block1() == to || last.Block2() == to)) return true;
    }
    if (!ReviewBlocks::IsReview(from)) return to == reviewBlock1;
    return ReviewBlocks::IsExit(from) && to == player.BlockAfterReview;
}

void Game::ResetPlayer() {
    player = PlayerData();
    player.History.push_back(mainBlock);
    showComics = true;
}

void Game::Save() {
    SaveResult result = SaveFile(engine::Application::persistentDataPath()).Save(player);
    if (!result.Ok) {
        ReportSaveFailure(result.Error, result.Failure);
        return;
    }
    lastSaveError.clear();
    saveNotice.Hide();
}

// Said once on stderr for each new reason; the notice stays up while saves keep failing.
void Game::ReportSaveFailure(const std::string& error, SaveFailure failure) {
    if (error != lastSaveError) std::fprintf(stderr, "relay: progress not saved: %s\n", error.c_str());
    lastSaveError = error;
    saveNotice.Show(*gameObject(), failure);
}

void Game::UpdateGameTime() { player.AddFrameTime(engine::Time::deltaTime()); }

} // namespace game
