/*
 * Picks the data folder by where a save file lies, and brings an older folder's contents over when
 * only that one has a save. The save moves first because it decides the choice: once it is in the
 * new folder, the next start stops at the first test.
 */
#include "DataFolder.h"

#include <system_error>

#include "game/progress/SaveFile.h"

namespace relay {

namespace fs = std::filesystem;

namespace {
constexpr const char* FolderName = "relay";
// SDL_GetPrefPath("relaystory", "relay"), where versions before the installable one saved.
constexpr const char* OlderOrganisation = "relaystory";

// A folder that cannot be looked into counts as having no save.
bool HasSave(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / game::SaveFile::FileName, ec);
}

// Moves what else the older folder holds; a file that does not move stays behind, untouched.
void MoveRemainingEntries(const fs::path& from, const fs::path& to) {
    // A folder that cannot be opened gives an empty loop. Each entry has its own error code, so
    // one failed move does not stop the rest.
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        fs::path target = to / entry.path().filename();
        std::error_code each;
        if (!fs::exists(target, each)) fs::rename(entry.path(), target, each);
    }
}

void RemoveIfEmpty(const fs::path& folder) {
    std::error_code ec;
    // is_empty gives false on an error, so a folder that cannot be read is kept.
    if (fs::is_empty(folder, ec)) fs::remove(folder, ec);
}
} // namespace

fs::path DataHome(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && fs::path(xdgDataHome).is_absolute()) return xdgDataHome;
    if (home && *home) return fs::path(home) / ".local" / "share";
    return {};
}

DataFolderChoice ChooseDataFolder(const fs::path& dataHome) {
    const fs::path folder = dataHome / FolderName;
    const fs::path older = dataHome / OlderOrganisation / FolderName;
    if (HasSave(folder) || !HasSave(older)) return {folder, {}};

    std::error_code ec;
    fs::create_directories(folder, ec);
    // Skipped when the folder could not be made, so ec still holds that first reason for the note.
    if (!ec) fs::rename(older / game::SaveFile::FileName, folder / game::SaveFile::FileName, ec);
    if (ec) return {older, "the save stays in " + older.string() + " (it cannot move to " + folder.string() + ": " +
                               ec.message() + ")"};
    MoveRemainingEntries(older, folder);
    RemoveIfEmpty(older);
    // The parent can be empty only after the inner folder is gone, hence this order.
    RemoveIfEmpty(older.parent_path());
    return {folder, "the save moved from " + older.string() + " to " + folder.string()};
}

} // namespace relay
