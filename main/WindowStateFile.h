#pragma once
// The window's size and place between runs: window.json in the data folder. A missing file is
// the first run; a damaged one is reported and the window opens at its default place (the file
// is replaced at the end of the run, so the damage does not last).
#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/WindowPlacement.h"

namespace relay {

class WindowStateFile {
public:
    explicit WindowStateFile(std::filesystem::path dataFolder);

    // The remembered placement; none for a missing file, and none with `error` set for a
    // damaged one.
    std::optional<engine::WindowPlacement> Read(std::string* error) const;
    // Empty on success, else why the file could not be written.
    std::string Write(const engine::WindowPlacement& placement) const;

    const std::filesystem::path& path() const { return file; }

private:
    std::filesystem::path file;
};

} // namespace relay
