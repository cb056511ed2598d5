#pragma once
// Pictures by path relative to the assets folder, decoded once (PNG or any other format
// SDL_image reads) into RGBA32 straight-alpha Bitmaps that live until Clear() or the end of
// the app. A missing or unreadable picture gives null and one message on stderr; the Image
// that asked draws as a plain coloured rectangle. Until SetAssetsFolder is called, paths are
// taken relative to Resources::assetsFolder(). Main thread only.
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
    // Puts a picture in under `path` (replacing what was there), as if it had been decoded
    // from that file: for pictures made in code and for tests.
    const Bitmap* Put(const std::string& path, Bitmap picture);
    void Clear();

    // Decodes one file; null (and `error` set) when it cannot be read.
    static std::unique_ptr<Bitmap> Decode(const std::filesystem::path& file, std::string* error);

private:
    std::filesystem::path FolderInUse() const;

    std::filesystem::path assets;
    std::map<std::string, std::unique_ptr<Bitmap>> pictures; // null entries remember failures
};

} // namespace engine
