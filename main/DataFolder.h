#pragma once
// The default data folder, the desktop's way: "relay" in the XDG data home ($XDG_DATA_HOME, else
// ~/.local/share). Earlier versions kept their data in SDL's per-user folder, "relaystory/relay"
// in the same data home; a save there is moved over on the first start, so no progress is lost.
#include <filesystem>
#include <string>

namespace relay {

// $XDG_DATA_HOME when it is an absolute path (the XDG rule: a relative one is ignored), else
// $HOME/.local/share; empty when neither is known. Either argument may be null.
std::filesystem::path DataHome(const char* xdgDataHome, const char* home);

struct DataFolderChoice {
    std::filesystem::path Folder;
    std::string Note; // what was done with the older folder, for the player to read; empty if nothing
};

// `dataHome`/relay. When it holds no save and the older folder `dataHome`/relaystory/relay does,
// the older folder's files move in (the save first; a file the new folder already has stays
// where it is). When the save cannot be moved, the older folder is used where it is.
DataFolderChoice ChooseDataFolder(const std::filesystem::path& dataHome);

} // namespace relay
