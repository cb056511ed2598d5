#pragma once
// Options for the shipped game, headless, on a fresh data folder in the temp directory, with the
// assets of the benchmark build (or RELAY_ASSETS) and a system language the story lacks, so the
// first run starts at the language panel.
#include <cstdlib>
#include <filesystem>

#include "AppOptions.h"

namespace bench {

inline relay::AppOptions FreshHeadlessOptions(const char* dataFolderName) {
    std::filesystem::path data = std::filesystem::temp_directory_path() / dataFolderName;
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    relay::AppOptions options;
    options.Headless = true;
    const char* assets = std::getenv("RELAY_ASSETS");
    options.Assets = assets ? assets : "build/bench/assets";
    options.DataDir = data.string();
    options.Language = "German";
    return options;
}

} // namespace bench
