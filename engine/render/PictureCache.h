#pragma once
// Pictures by path relative to the assets folder, decoded once (PNG through SDL_image) into
// Bitmaps that live until the app ends. A missing or unreadable picture gives null and one
// message on stderr; the Image that asked draws as a plain coloured rectangle.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/core/Bitmap.h"

namespace engine {

class PictureCache {
public:
    static PictureCache& Instance();

    void SetAssetsFolder(std::filesystem::path folder);
    const Bitmap* Get(const std::string& path);
    void Clear();

private:
    std::filesystem::path assets;
    std::map<std::string, std::unique_ptr<Bitmap>> pictures; // null entries remember failures
};

} // namespace engine
