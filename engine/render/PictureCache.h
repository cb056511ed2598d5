#pragma once
// Pictures by path relative to the assets folder, decoded once (PNG or any other format
// SDL_image reads) into RGBA32 straight-alpha Bitmaps that live until Release, Clear() or the
// end of the app. A missing or unreadable picture gives null and one message on stderr; the
// Image that asked draws as a plain coloured rectangle. Until SetAssetsFolder is called, paths
// are taken relative to Resources::assetsFolder(). Main thread only.
//
// Request(path) has a picture decoded ahead of need by the PictureDecoder's worker thread.
// Until it is finished, Get gives null and IsPending is true (an Image draws nothing then and
// rebuilds once it IsReady) — unless the cache waits for pending pictures (the default, kept
// by headless runs so that every run draws the same frames; the window turns it off), in which
// case Get waits for that one picture. A
// picture never requested is decoded in the Get that first asks for it, as at start-up.
// Release(path) frees a picture and tells the release listeners (renderers drop its texture).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Bitmap.h"
#include "engine/render/PictureDecoder.h"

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

    void Request(const std::string& path);
    bool IsPending(const std::string& path);
    // Decoded, or known to be unreadable: Get answers at once.
    bool IsReady(const std::string& path);
    void Release(const std::string& path);

    // With false, Request decodes at once, in the caller's frame (as measured against).
    void SetDecodesInBackground(bool value) { inBackground = value; }
    void SetWaitsForPending(bool value) { waitsForPendingPictures = value; }
    bool waitsForPending() const { return waitsForPendingPictures; }

    // At load only, for a picture about to be requested: reads its size from the file's header
    // here (PNG files; others are left alone), and renderers make a texture of that size in this
    // frame, kept for the picture until it comes, so that no later frame makes one.
    void ReserveTexture(const std::string& path);
    // The sizes reserved since the last call, for the renderer.
    std::vector<std::pair<int, int>> TakeReservedSizes() { return std::exchange(reservedSizes, {}); }
    // Pictures decoded off the frame whose texture pixels no renderer has taken yet: renderers
    // make their textures ahead, a step a frame, before the pictures show.
    std::vector<const Bitmap*> ComingPictures();
    // Frees pixels on the decoder's thread (a large picture's take milliseconds to give back).
    void DisposeOffFrame(std::vector<uint8_t> pixels) { decoder->Dispose(std::move(pixels)); }
    size_t bytesFreedOffFrame() const { return decoder->bytesFreed(); }

    using ReleaseListener = std::function<void(const Bitmap*)>;
    void AddReleaseListener(const void* owner, ReleaseListener listener);
    void RemoveReleaseListener(const void* owner);

    // Decodes one file; null (and `error` set) when it cannot be read. Any thread.
    static std::unique_ptr<Bitmap> Decode(const std::filesystem::path& file, std::string* error);

private:
    std::filesystem::path FolderInUse() const;
    void CollectFinished();
    void Store(const std::string& path, std::unique_ptr<Bitmap> picture, const std::string& error);
    void Forget(const Bitmap* picture);

    std::filesystem::path assets;
    std::map<std::string, std::unique_ptr<Bitmap>> pictures; // null entries remember failures
    std::set<std::string> pending;
    std::set<std::string> releasedWhilePending;
    std::set<std::string> coming; // decoded with texture pixels, not yet taken by a renderer
    std::vector<std::pair<int, int>> reservedSizes;
    std::map<const void*, ReleaseListener> releaseListeners;
    bool inBackground = true;
    bool waitsForPendingPictures = true;
    // Declared last: destroyed first, so the worker stops before the rest goes.
    std::unique_ptr<PictureDecoder> decoder = std::make_unique<PictureDecoder>();
};

} // namespace engine
