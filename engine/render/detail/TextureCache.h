#pragma once
// One SDL_Texture per Bitmap, uploaded on first use and again whenever the Bitmap's Version
// or size changes. Each texture carries one extra column and row that repeat the picture's
// last ones: the software renderer's triangle path needs the max u/v pushed one texel further
// than the picture reaches, and with the padding that still lands inside 0..1.
// Textures of Bitmaps not drawn for a while are released, so a freed Bitmap whose address is
// reused cannot keep an old picture alive for long.
#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/Bitmap.h"

namespace engine::detail {

struct UploadedTexture {
    SDL_Texture* Texture = nullptr;
    int Width = 0;  // the Bitmap's size, without the padding
    int Height = 0;
    uint64_t Version = 0;
    uint64_t LastUsedFrame = 0;
};

// The pixels of `picture` as its texture holds them (padded, ARGB8888). Any thread.
void MakeTexturePixels(const Bitmap& picture, std::vector<uint8_t>& padded);

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer, bool smoothScaling);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture for `picture`, up to date; null if it cannot be made (the message goes to
    // stderr once per Bitmap). `uploaded` tells whether it was (re)uploaded now.
    const UploadedTexture* Use(const Bitmap& picture, bool& uploaded);
    // Ends a frame: textures unused for `idleFrames` frames are released.
    void EndFrame(uint64_t idleFrames = 600);
    void Clear();
    // Drops the texture of a Bitmap that is about to be freed.
    void Forget(const Bitmap* picture);
    size_t size() const { return textures.size(); }

private:
    bool Upload(const Bitmap& picture, UploadedTexture& slot);

    SDL_Renderer* sdl;
    bool smooth;
    uint64_t frame = 1;
    std::unordered_map<const Bitmap*, UploadedTexture> textures;
    std::unordered_map<const Bitmap*, bool> failed;
    std::vector<uint8_t> padded;
};

} // namespace engine::detail
