#pragma once
// The player's record on disk: restoring it at start (the save file, its history fitted to the
// story script in play, the answers log beside it), saving it at every save moment, and telling
// the player when a save fails. The record in memory is the game's PlayerData; this class only
// reads and writes it.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Guid.h"
#include "game/progress/PlayerData.h"
#include "game/progress/SaveFile.h"
#include "game/progress/SaveNotice.h"
#include "game/progress/SaveWriter.h"
#include "game/story/Block.h"
#include "game/story/StoryWalk.h"

namespace engine {
class GameObject;
}

namespace game {

class GameRecord {
public:
    // `noticeParent`: where the save notice is shown (the root canvas).
    GameRecord(std::filesystem::path folder, engine::GameObject& noticeParent);

    // Reads the saved record into `player`, its history fitted to `blocks`. False when there is
    // none to go on with: `player` is then a fresh record at `mainBlock`.
    bool Restore(PlayerData& player, const std::map<engine::Guid, Block>& blocks, const engine::Guid& mainBlock);
    // Fits the history to a story read again (the live reload), as a save from an earlier
    // script is fitted; a fresh start at `mainBlock` when nothing fits. Settings are kept.
    void FitToStory(PlayerData& player, const std::map<engine::Guid, Block>& blocks, const engine::Guid& mainBlock);
    // The position to rebuild the feed from: the record's, with the answers the log holds.
    StoryPosition PositionOf(const PlayerData& player) const;

    // Saves the record and the answers. A failed save is told to the player by the notice,
    // which stays until a later save succeeds; play goes on either way. In the window the file
    // is written on a thread of its own (the frame does not wait for the disk) and its result
    // taken at the next RefreshNotice; headless runs write at once, so they stay exact.
    void Save(const PlayerData& player, const std::vector<int>& answers);
    // Waits for the saves handed over and takes their results (before the app goes away).
    void Flush();
    static inline bool IsSavedInBackground = false;
    void ReportSaveFailure(const std::string& error, SaveFailure failure);
    const std::string& LastSaveError() const { return lastSaveError; }
    const SaveNotice& Notice() const { return saveNotice; }
    // Takes the results of saves written meanwhile and keeps the notice in the current language;
    // once a frame.
    void RefreshNotice();

    static PlayerData FreshRecord(const engine::Guid& mainBlock);

private:
    bool RepairHistory(PlayerData& player, const std::map<engine::Guid, Block>& blocks, const engine::Guid& mainBlock);
    void ForgetMissingReturnBlock(PlayerData& player, const std::map<engine::Guid, Block>& blocks);
    void TakeSaveResults();
    void ApplySaveResult(const SaveResult& result);

    SaveFile file;
    std::filesystem::path folder;
    engine::GameObject& noticeParent;
    std::string lastSaveError;
    SaveNotice saveNotice;
    std::unique_ptr<SaveWriter> writer; // made at the first save in the background
};

} // namespace game
