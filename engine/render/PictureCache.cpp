/*
 * Holds decoded pictures by path and decides whether a decode happens in the caller or on the
 * decoder's thread. A background request puts its path in the pending set; CollectFinished or a
 * waiting Get later takes the result out of the decoder and hands it to Store. Results are picked
 * up only when a caller asks about pictures, so the maps are never touched by the worker. Before a
 * held picture is replaced or freed, the release listeners are told, while its pointer is still
 * valid.
 */
#include "engine/render/PictureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <iostream>

#include "engine/core/Resources.h"

namespace engine {

namespace {
// Steps through the alpha bytes, every fourth from index 3; a picture without pixels counts as
// opaque.
bool IsEveryPixelOpaque(const Bitmap& picture) {
    for (size_t i = 3; i < picture.Pixels.size(); i += 4)
        if (picture.Pixels[i] != 255) return false;
    return true;
}
// A PNG's width and height, from its header: the signature, then the IHDR chunk.
std::optional<std::pair<int, int>> ReadPngSize(const std::filesystem::path& file) {
    constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t header[24] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    if (std::memcmp(header, Signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0) return std::nullopt;
    // PNG numbers are big-endian: the bytes 00 00 02 80 give 640. The width stands at byte 16,
    // after the chunk's length and type, and the height at 20.
    auto number = [&](int at) {
        return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) | (uint32_t{header[at + 2]} << 8) |
               uint32_t{header[at + 3]};
    };
    // A header can claim up to 4294967295, which would turn negative as an int, so it is capped
    // first.
    return std::pair{static_cast<int>(std::min<uint32_t>(number(16), INT32_MAX)),
                     static_cast<int>(std::min<uint32_t>(number(20), INT32_MAX))};
}
} // namespace

PictureCache& PictureCache::Instance() {
    static PictureCache cache;
    return cache;
}

void PictureCache::SetAssetsFolder(std::filesystem::path folder) { assets = std::move(folder); }

std::filesystem::path PictureCache::FolderInUse() const {
    return assets.empty() ? Resources::assetsFolder() : assets;
}

// Answers from the map, where a null entry means a remembered failure and is not tried again. A
// pending path is first looked for among the finished results, then waited for or answered with
// null. Any other path is decoded here, in the caller.
const Bitmap* PictureCache::Get(const std::string& path) {
    if (auto found = pictures.find(path); found != pictures.end()) return found->second.get();
    if (pending.contains(path)) {
        CollectFinished();
        // No longer pending means the result was stored, or dropped because of a release; the
        // second call finds it in the map or decodes it afresh.
        if (!pending.contains(path)) return Get(path);
        if (!waitsForPendingPictures) return nullptr;
        if (auto result = decoder->WaitFor(path)) {
            pending.erase(path);
            // This caller wants the picture after all, so an earlier release no longer counts.
            releasedWhilePending.erase(path);
            Store(path, std::move(result->Picture), result->Error);
            return Get(path);
        }
        // The decoder knows no such job, so waiting would never end; the picture is decoded below
        // instead.
        pending.erase(path);
    }
    std::string error;
    std::unique_ptr<Bitmap> picture;
    if (Resources::IsInsideAssets(path)) picture = Decode(FolderInUse() / path, &error);
    else error = "not a path inside the asset folder";
    Store(path, std::move(picture), error);
    return pictures[path].get();
}

void PictureCache::Store(const std::string& path, std::unique_ptr<Bitmap> picture, const std::string& error) {
    if (!picture) std::cerr << "picture " << path << ": " << error << "\n";
    auto& slot = pictures[path];
    // Listeners know a picture by its address, so they must hear of it before the assignment frees
    // it.
    if (slot) Forget(slot.get());
    slot = std::move(picture);
    // Only the decoder's thread prepares texture pixels, so a picture decoded directly in Get does
    // not count as coming.
    if (slot && !slot->TexturePixels.empty()) coming.insert(path);
    else coming.erase(path);
}

const Bitmap* PictureCache::Put(const std::string& path, Bitmap picture) {
    auto& slot = pictures[path];
    if (slot) Forget(slot.get());
    coming.erase(path);
    slot = std::make_unique<Bitmap>(std::move(picture));
    slot->IsOpaque = IsEveryPixelOpaque(*slot);
    return slot.get();
}

void PictureCache::Clear() {
    for (auto& [path, picture] : pictures)
        if (picture) Forget(picture.get());
    pictures.clear();
    coming.clear();
    reservedSizes.clear();
    // Jobs already handed to the decoder are not called back; marking them makes CollectFinished
    // throw their results away.
    releasedWhilePending.insert(pending.begin(), pending.end());
}

void PictureCache::Request(const std::string& path) {
    if (path.empty() || pictures.contains(path)) return;
    // Asking again for a picture released while pending cancels the release, so the job already
    // under way serves the new request without a second decode.
    releasedWhilePending.erase(path);
    if (pending.contains(path)) return;
    if (!inBackground || !Resources::IsInsideAssets(path)) {
        Get(path);
        return;
    }
    pending.insert(path);
    decoder->Request(path, FolderInUse() / path);
}

// A damaged header cannot make a renderer reserve much (at most 64 MiB): larger pictures make
// their own texture when they come.
void PictureCache::ReserveTexture(const std::string& path) {
    constexpr int LargestReserved = 4096;
    if (!Resources::IsInsideAssets(path)) return;
    if (auto size = ReadPngSize(FolderInUse() / path))
        if (size->first > 0 && size->second > 0 && size->first <= LargestReserved && size->second <= LargestReserved)
            reservedSizes.push_back(*size);
}

bool PictureCache::IsPending(const std::string& path) {
    CollectFinished();
    return pending.contains(path);
}

bool PictureCache::IsReady(const std::string& path) {
    CollectFinished();
    return pictures.contains(path);
}

void PictureCache::Release(const std::string& path) {
    if (pending.contains(path)) releasedWhilePending.insert(path);
    auto found = pictures.find(path);
    if (found == pictures.end()) return;
    coming.erase(path);
    // The listeners must finish with the pointer before Dispose, since the worker may free the
    // picture at once.
    if (found->second) Forget(found->second.get());
    decoder->Dispose(std::move(found->second));
    pictures.erase(found);
}

// Results of requests released meanwhile are dropped: nobody wants them any more.
void PictureCache::CollectFinished() {
    if (pending.empty()) return;
    for (PictureDecoder::Result& result : decoder->TakeFinished()) {
        pending.erase(result.Key);
        if (releasedWhilePending.erase(result.Key) > 0) continue;
        Store(result.Key, std::move(result.Picture), result.Error);
    }
}

std::vector<const Bitmap*> PictureCache::ComingPictures() {
    CollectFinished();
    std::vector<const Bitmap*> found;
    for (auto it = coming.begin(); it != coming.end();) {
        auto held = pictures.find(*it);
        const Bitmap* picture = held != pictures.end() ? held->second.get() : nullptr;
        if (picture && !picture->TexturePixels.empty()) {
            found.push_back(picture);
            ++it;
        } else {
            // A renderer has taken its texture pixels, or the picture is gone, so the path is
            // dropped while walking the set.
            it = coming.erase(it);
        }
    }
    return found;
}

void PictureCache::AddReleaseListener(const void* owner, ReleaseListener listener) {
    releaseListeners[owner] = std::move(listener);
}

void PictureCache::RemoveReleaseListener(const void* owner) { releaseListeners.erase(owner); }

void PictureCache::Forget(const Bitmap* picture) {
    for (auto& [owner, listener] : releaseListeners) listener(picture);
}

// Touches no member of the cache, which lets the worker call it while the main thread uses the
// maps.
std::unique_ptr<Bitmap> PictureCache::Decode(const std::filesystem::path& file, std::string* error) {
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return nullptr;
    }
    // PNGs with alpha usually load as RGBA32 already: then no converted copy is made.
    SDL_Surface* rgba = loaded->format->format == SDL_PIXELFORMAT_RGBA32
                            ? loaded
                            : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Also frees the loaded surface when the conversion failed and gave null.
    if (rgba != loaded) SDL_FreeSurface(loaded);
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
    // Copied row by row, because a surface's rows may be padded while the bitmap's are packed.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(picture->PixelAt(0, y), static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch, rowBytes);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    picture->Version = 1;
    picture->IsOpaque = IsEveryPixelOpaque(*picture);
    return picture;
}

} // namespace engine
