#include "ProgramFolders.h"

#include <system_error>

namespace relay {

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : self.parent_path();
}

std::filesystem::path DefaultAssetFolder(const std::filesystem::path& programFolder) {
    std::filesystem::path besideProgram = programFolder / "assets";
    std::error_code ec;
    if (std::filesystem::is_directory(besideProgram, ec)) return besideProgram;
    // RELAY_INSTALLED_ASSETS is the data folder relative to the installed program's folder,
    // "../share/relay" in the usual layout (set by the build from the install directories).
    return (programFolder / RELAY_INSTALLED_ASSETS).lexically_normal();
}

std::filesystem::path DefaultAssetFolder() { return DefaultAssetFolder(ExecutableFolder()); }

} // namespace relay
