#pragma once
// The player's save file, "save.dat" in the app's data folder. Saving writes atomically, so a
// failed save keeps the last good file and only reports the error. Loading gives the record or
// the reason there is none; an unreadable file is first copied beside it as
// "save.dat.unreadable", so starting fresh never silently destroys the only copy of progress.
// A save.dat that is not a regular file (a folder, a pipe) is left alone: it is neither read nor
// kept aside, and saving makes nothing beside it; both say progress cannot be kept.
#include <filesystem>
#include <optional>
#include <string>

#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataCodec.h"

namespace game {

// Why a save failed, in the terms the player is told.
enum class SaveFailure { None, NoSpace, NoPermission, NotAFile, Other };

struct SaveResult {
    bool Ok = false;
    std::string Error;
    SaveFailure Failure = SaveFailure::None;
};

enum class LoadStatus { Loaded, Missing, Unreadable, NotAFile };

struct LoadResult {
    LoadStatus Status = LoadStatus::Missing;
    std::optional<PlayerData> Player; // set when Loaded
    std::string Error;                // why the file is unreadable
    bool KeptAside = false;           // the unreadable file was copied to UnreadableFileName
};

class SaveFile {
public:
    static constexpr const char* FileName = "save.dat";
    static constexpr const char* UnreadableFileName = "save.dat.unreadable";
    static constexpr const char* TemporaryFileName = "save.dat.tmp"; // what a save writes before its rename

    explicit SaveFile(std::filesystem::path folder) : folder(std::move(folder)) {}

    // The library name written for the PlayerData class.
    std::string LibraryName = PlayerDataCodec::DefaultLibrary;

    std::filesystem::path Path() const { return folder / FileName; }
    std::filesystem::path UnreadablePath() const { return folder / UnreadableFileName; }

    SaveResult Save(const PlayerData& player) const;
    // Also removes a "save.dat.tmp" left by a run killed while saving: nothing writes it between
    // saves, and the save it was for never happened.
    LoadResult Load() const;
    // Copies save.dat as it is to UnreadableFileName, before a repair changes what it holds.
    bool KeepAside() const;
    // Why save.dat cannot be used ("... is a folder, not a file"), or empty when it is a regular
    // file or missing.
    std::string NotAFileReason() const;

private:
    std::filesystem::path folder;
};

} // namespace game
