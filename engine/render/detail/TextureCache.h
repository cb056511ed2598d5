#pragma once
// One SDL_Texture per Bitmap, uploaded on first use and again whenever the Bitmap's Version
// or size changes. Each texture carries one extra column and row that repeat the picture's
// last ones: the software renderer's triangle path needs the max u/v pushed one texel further
// than the picture reaches, and with the padding that still lands inside 0..1.
// A decoded picture may also be held turned by quarter turns: the software renderer copies a
// picture shown turned (a landscape comic on a portrait screen) from a turned texture as a
// rectangle, which its triangle path would draw several times slower. The turn is made on a
// thread of its own from the texture pixels the decoder made ahead.
// Textures of Bitmaps not drawn for a while are released, so a freed Bitmap whose address is
// reused cannot keep an old picture alive for long.
#include <SDL.h>

#include <cstdint>
#include <future>
#include <unordered_map>
#include <vector>

#include "engine/core/Bitmap.h"

namespace engine::detail {

struct UploadedTexture {
    SDL_Texture* Texture = nullptr;
    int Width = 0;  // the Bitmap's size as the texture holds it (turned), without the padding
    int Height = 0;
    uint64_t Version = 0;
    uint64_t LastUsedFrame = 0;
};

// The pixels of `picture` as its texture holds them (padded, ARGB8888). Any thread.
void MakeTexturePixels(const Bitmap& picture, std::vector<uint8_t>& padded);
// Texture pixels of a width x height picture (padded, as MakeTexturePixels makes them) turned
// `turns` quarter turns clockwise (1-3), padded likewise. Any thread.
std::vector<uint8_t> TurnTexturePixels(const std::vector<uint8_t>& padded, int width, int height, int turns);

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer, bool smoothScaling);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture for `picture`, up to date; null if it cannot be made (the message goes to
    // stderr once per Bitmap). `uploaded` tells whether it was (re)uploaded now.
    const UploadedTexture* Use(const Bitmap& picture, bool& uploaded);
    // The texture for `picture` turned `turns` quarter turns clockwise (1-3). Null when the
    // picture cannot be turned (it has no texture pixels made ahead: use it upright) and while
    // the turn is under way (`isPending`; unless `waits`, when the call waits for it).
    const UploadedTexture* UseTurned(const Bitmap& picture, int turns, bool waits, bool& uploaded, bool& isPending);
    // Ends a frame: textures unused for `idleFrames` frames are released.
    void EndFrame(uint64_t idleFrames = 600);
    void Clear();
    // Drops the texture of a Bitmap that is about to be freed.
    void Forget(const Bitmap* picture);
    size_t size() const { return textures.size(); }

private:
    struct TurnedTexture {
        UploadedTexture Uploaded;
        int Turns = 0;
        std::future<std::vector<uint8_t>> Turning; // valid while the turn is under way
        uint64_t TurningVersion = 0;
    };

    static bool HasPixels(const Bitmap& picture);
    static bool HasTexturePixelsMadeAhead(const Bitmap& picture);
    bool Upload(const Bitmap& picture, UploadedTexture& slot);
    bool UploadPixels(const Bitmap& picture, const uint8_t* pixels, int width, int height, UploadedTexture& slot);
    void StartTurn(const Bitmap& picture, int turns, TurnedTexture& slot);
    const UploadedTexture* FinishTurn(const Bitmap& picture, TurnedTexture& slot, bool waits, bool& uploaded,
                                      bool& isPending);

    SDL_Renderer* sdl;
    bool smooth;
    uint64_t frame = 1;
    std::unordered_map<const Bitmap*, UploadedTexture> textures;
    std::unordered_map<const Bitmap*, TurnedTexture> turnedTextures;
    std::unordered_map<const Bitmap*, bool> failed;
    std::vector<uint8_t> padded;
};

} // namespace engine::detail
