#include "game/progress/GameRecord.h"

#include <algorithm>
#include <cstdio>

#include "game/progress/AnswerLog.h"
#include "game/progress/HistoryRepair.h"
#include "game/story/ReviewBlocks.h"

namespace game {

GameRecord::GameRecord(std::filesystem::path folder, engine::GameObject& noticeParent)
    : file(folder), folder(std::move(folder)), noticeParent(noticeParent) {}

PlayerData GameRecord::FreshRecord(const engine::Guid& mainBlock) {
    PlayerData player;
    player.History.push_back(mainBlock);
    return player;
}

bool GameRecord::Restore(PlayerData& player, const std::map<engine::Guid, Block>& blocks, const engine::Guid& mainBlock) {
    LoadResult loaded = file.Load();
    // Play goes on with a fresh record; the player is told at once that it will not be kept.
    if (loaded.Status == LoadStatus::NotAFile) ReportSaveFailure(loaded.Error, SaveFailure::NotAFile);
    if (loaded.Status == LoadStatus::Unreadable)
        std::fprintf(stderr, "relay: %s; starting a new story%s\n", loaded.Error.c_str(),
                     loaded.KeptAside ? " (the old file is kept beside it as save.dat.unreadable)" : "");
    if (!loaded.Player || loaded.Player->History.empty()) {
        player = FreshRecord(mainBlock);
        return false;
    }
    player = std::move(*loaded.Player);
    if (!RepairHistory(player, blocks, mainBlock)) return false;
    ForgetMissingReturnBlock(player, blocks);
    // A damaged or crafted file may hold any step number; the steps shown lie within the block.
    int count = blocks.at(player.History.back()).Count();
    player.CurrentIndex = std::clamp(player.CurrentIndex, 0, count);
    return true;
}

void GameRecord::FitToStory(PlayerData& player, const std::map<engine::Guid, Block>& blocks, const engine::Guid& mainBlock) {
    const PlayerData before = player;
    if (!RepairHistory(player, blocks, mainBlock)) {
        player.IsReaTime = before.IsReaTime;
        player.IsMusicEnabled = before.IsMusicEnabled;
        player.IsSoundEnabled = before.IsSoundEnabled;
        player.Language = before.Language;
    }
    ForgetMissingReturnBlock(player, blocks);
    player.CurrentIndex = std::clamp(player.CurrentIndex, 0, blocks.at(player.History.back()).Count());
}

// A save written against an earlier script may name blocks this script no longer has, or
// steps that no longer lead where they did. The longest sound beginning of the history is kept,
// and the file as it was is kept aside, so nothing of the player's is lost. False when nothing
// was sound: the player starts afresh.
bool GameRecord::RepairHistory(PlayerData& player, const std::map<engine::Guid, Block>& blocks,
                               const engine::Guid& mainBlock) {
    auto exists = [&](const engine::Guid& g) { return blocks.contains(g); };
    engine::Guid returnBlock = player.BlockAfterReview;
    auto canLeadTo = [&](const engine::Guid& from, const engine::Guid& to) {
        return StoryWalk::CanLeadTo(blocks, from, to, returnBlock);
    };
    HistoryRepairStatus repair = game::RepairHistory(player, exists, canLeadTo);
    if (repair == HistoryRepairStatus::Unchanged) return true;
    file.KeepAside();
    if (repair == HistoryRepairStatus::Emptied) {
        std::fprintf(stderr, "relay: the saved story does not fit this script; starting a new story\n");
        player = FreshRecord(mainBlock);
        return false;
    }
    std::fprintf(stderr, "relay: the saved story was cut back to the part this script still has\n");
    return true;
}

// The review branch returns to BlockAfterReview. When this script no longer has that block, the
// story goes back to the answer that led into the branch, which can be given again.
void GameRecord::ForgetMissingReturnBlock(PlayerData& player, const std::map<engine::Guid, Block>& blocks) {
    if (player.BlockAfterReview.IsEmpty() || blocks.contains(player.BlockAfterReview)) return;
    file.KeepAside();
    auto entry = std::find(player.History.begin(), player.History.end(), ReviewBlocks::reviewBlock1);
    if (entry != player.History.end() && entry != player.History.begin()) {
        player.History.erase(entry, player.History.end());
        player.CurrentIndex = 0;
        player.SetBeginTime(player.Now());
        player.ScrollToItem = -1;
    }
    player.BlockAfterReview = engine::Guid();
    std::fprintf(stderr, "relay: the saved story returns from the review to a block this script does not have; "
                         "going back to the answer before it (the file as it was is kept as save.dat.unreadable)\n");
}

StoryPosition GameRecord::PositionOf(const PlayerData& player) const {
    return {player.History, player.CurrentIndex, player.BlockAfterReview, AnswerLog(folder).Load(player.History)};
}

void GameRecord::Save(const PlayerData& player, const std::vector<int>& answers) {
    if (!IsSavedInBackground) {
        ApplySaveResult(SaveWriter::WriteNow(folder, player, answers));
        return;
    }
    if (!writer) writer = std::make_unique<SaveWriter>(folder);
    writer->Submit(player, answers);
}

void GameRecord::Flush() {
    if (writer) writer->Flush();
    TakeSaveResults();
}

void GameRecord::RefreshNotice() {
    TakeSaveResults();
    saveNotice.Refresh();
}

void GameRecord::TakeSaveResults() {
    if (!writer) return;
    while (std::optional<SaveResult> result = writer->TakeResult()) ApplySaveResult(*result);
}

void GameRecord::ApplySaveResult(const SaveResult& result) {
    if (!result.Ok) {
        ReportSaveFailure(result.Error, result.Failure);
        return;
    }
    lastSaveError.clear();
    saveNotice.Hide();
}

// Said once on stderr for each new reason; the notice stays up while saves keep failing.
void GameRecord::ReportSaveFailure(const std::string& error, SaveFailure failure) {
    if (error != lastSaveError) std::fprintf(stderr, "relay: progress not saved: %s\n", error.c_str());
    lastSaveError = error;
    saveNotice.Show(noticeParent, failure);
}

} // namespace game
