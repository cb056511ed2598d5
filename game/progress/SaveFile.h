#pragma once
// The player's save file, "save.dat" in the app's data folder. Saving writes atomically, so a
// failed save keeps the last good file and only reports the error. Loading gives the record or
// the reason there is none; an unreadable file is first copied beside it as
// "save.dat.unreadable", so starting fresh never silently destroys the only copy of progress.
#include <filesystem>
#include <optional>
#include <string>

#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataCodec.h"

namespace game {

struct SaveResult {
    bool Ok = false;
    std::string Error;
};

enum class LoadStatus { Loaded, Missing, Unreadable };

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

    explicit SaveFile(std::filesystem::path folder) : folder(std::move(folder)) {}

    // The library name written for the PlayerData class.
    std::string LibraryName = PlayerDataCodec::DefaultLibrary;

    std::filesystem::path Path() const { return folder / FileName; }
    std::filesystem::path UnreadablePath() const { return folder / UnreadableFileName; }

    SaveResult Save(const PlayerData& player) const;
    LoadResult Load() const;

private:
    std::filesystem::path folder;
};

} // namespace game
