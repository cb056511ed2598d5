#pragma once
// Where the programs find their own files. A program run from the build folder has its assets in
// "assets" beside it; an installed one (bin/relay) has them in the installed data folder
// (share/relay), found from the program's own place so the installed tree can move as a whole.
#include <filesystem>

namespace relay {

// The folder the running program is in (the current folder when the system does not say).
std::filesystem::path ExecutableFolder();

// The asset folder for a program in `programFolder`: "assets" beside it when that is a folder,
// else the installed one; the installed one also when neither exists, for the error message.
std::filesystem::path DefaultAssetFolder(const std::filesystem::path& programFolder);

// DefaultAssetFolder(ExecutableFolder()).
std::filesystem::path DefaultAssetFolder();

} // namespace relay
