#include "engine/render/PictureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <iostream>

#include "engine/core/Resources.h"

namespace engine {

PictureCache& PictureCache::Instance() {
    static PictureCache cache;
    return cache;
}

void PictureCache::SetAssetsFolder(std::filesystem::path folder) { assets = std::move(folder); }

std::filesystem::path PictureCache::FolderInUse() const {
    return assets.empty() ? Resources::assetsFolder() : assets;
}

const Bitmap* PictureCache::Get(const std::string& path) {
    if (auto found = pictures.find(path); found != pictures.end()) return found->second.get();
    std::string error;
    std::unique_ptr<Bitmap> picture;
    if (Resources::IsInsideAssets(path)) picture = Decode(FolderInUse() / path, &error);
    else error = "not a path inside the asset folder";
    if (!picture) std::cerr << "picture " << path << ": " << error << "\n";
    return pictures.emplace(path, std::move(picture)).first->second.get();
}

const Bitmap* PictureCache::Put(const std::string& path, Bitmap picture) {
    auto& slot = pictures[path];
    slot = std::make_unique<Bitmap>(std::move(picture));
    return slot.get();
}

void PictureCache::Clear() { pictures.clear(); }

std::unique_ptr<Bitmap> PictureCache::Decode(const std::filesystem::path& file, std::string* error) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto picture = std::make_unique<Bitmap>();
    picture->Width = rgba->w;
    picture->Height = rgba->h;
    picture->Pixels.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(picture->PixelAt(0, y), static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch, rowBytes);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    picture->Version = 1;
    return picture;
}

} // namespace engine
