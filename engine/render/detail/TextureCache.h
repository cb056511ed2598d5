#pragma once
// One SDL_Texture per Bitmap, uploaded on first use and again whenever the Bitmap's Version
// or size changes. Each texture carries one extra column and row that repeat the picture's
// last ones: the software renderer's triangle path needs the max u/v pushed one texel further
// than the picture reaches, and with the padding that still lands inside 0..1.
// A decoded picture may also be held turned by quarter turns: the software renderer copies a
// picture shown turned (a landscape comic on a portrait screen) from a turned texture as a
// rectangle, which its triangle path would draw several times slower. The turn is made on a
// thread of its own from the texture pixels the decoder made ahead (or, once those are gone,
// from the picture's own pixels).
// A large picture whose texture pixels were made ahead is uploaded in strips, a strip a frame,
// into a spare texture of its size where there is one (SpareTextures), and shows once whole;
// MakeAhead does those steps for pictures decoded but not yet drawn, so that the frame a picture
// first shows in uploads nothing. The pixels it was made from are freed on the decoder's thread.
// Textures of Bitmaps not drawn for a while are released, so a freed Bitmap whose address is
// reused cannot keep an old picture alive for long.
#include <SDL.h>

#include <cstdint>
#include <future>
#include <unordered_map>
#include <vector>

#include "engine/core/Bitmap.h"
#include "engine/render/detail/SpareTextures.h"

namespace engine::detail {

struct UploadedTexture {
    SDL_Texture* Texture = nullptr;
    int Width = 0;  // the Bitmap's size as the texture holds it (turned), without the padding
    int Height = 0;
    uint64_t Version = 0;
    uint64_t LastUsedFrame = 0;
    int RowsUploaded = 0; // of the Height + 1 padded rows
    bool Drawn = false;   // made ahead and not drawn yet: kept until its picture is released
    bool IsWhole() const { return Texture && RowsUploaded == Height + 1; }
};

// The pixels of `picture` as its texture holds them (padded, ARGB8888). Any thread.
void MakeTexturePixels(const Bitmap& picture, std::vector<uint8_t>& padded);
// Texture pixels of a width x height picture (padded, as MakeTexturePixels makes them) turned
// `turns` quarter turns clockwise (1-3), padded likewise. Any thread.
std::vector<uint8_t> TurnTexturePixels(const std::vector<uint8_t>& padded, int width, int height, int turns);

class TextureCache {
public:
    // Pictures of at least this many texture bytes are uploaded in strips of StripBytes.
    static constexpr size_t StreamedBytes = 1u << 20;
    static constexpr size_t StripBytes = 2u << 20;

    explicit TextureCache(SDL_Renderer* renderer, bool smoothScaling);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture for `picture`, up to date; null if it cannot be made (the message goes to
    // stderr once per Bitmap) and while a large picture's strips are under way (`isPending`;
    // unless `waits`, when the rest is uploaded at once). `uploaded` tells whether it was
    // (re)uploaded now.
    const UploadedTexture* Use(const Bitmap& picture, bool waits, bool& uploaded, bool& isPending);
    // The texture for `picture` turned `turns` quarter turns clockwise (1-3). Null when the
    // picture cannot be turned (the decoder thread did not decode it: use it upright) and while
    // the turn or its upload is under way (`isPending`; unless `waits`, when the call waits).
    const UploadedTexture* UseTurned(const Bitmap& picture, int turns, bool waits, bool& uploaded, bool& isPending);
    // One step towards the textures of `coming` pictures (decoded, not drawn yet), in the way
    // the last such picture was drawn (upright or turned); false when there was none to take. A
    // new texture is made only when the frame `hasRoom`: making one costs milliseconds; a strip
    // or a spare texture costs little.
    bool MakeAhead(const std::vector<const Bitmap*>& coming, bool hasRoom);
    // Makes a texture for a picture of this size on its way, kept for it until it comes.
    void Reserve(int width, int height);
    // Ends a frame: textures unused for `idleFrames` frames are released.
    void EndFrame(uint64_t idleFrames = 600);
    void Clear();
    // Drops the texture of a Bitmap that is about to be freed.
    void Forget(const Bitmap* picture);
    size_t size() const { return textures.size(); }
    size_t spareCount() const { return spares.size(); }
    // Texture bytes uploaded so far.
    size_t bytesUploaded() const { return uploadedBytes; }

private:
    struct TurnedTexture {
        UploadedTexture Uploaded;
        int Turns = 0;
        std::future<std::vector<uint8_t>> Turning; // valid while the turn is under way
        uint64_t TurningVersion = 0;
        std::vector<uint8_t> Pixels; // the turned pixels while their strips are uploaded
    };
    enum class Pace { OneStep, Whole };

    static bool HasPixels(const Bitmap& picture);
    static bool HasTexturePixelsMadeAhead(const Bitmap& picture);
    static bool IsDecoded(const Bitmap& picture);
    static bool IsStreamed(const Bitmap& picture);
    static bool IsCurrent(const UploadedTexture& slot, const Bitmap& picture, int width, int height);
    bool Upload(const Bitmap& picture, UploadedTexture& slot, Pace pace);
    bool Advance(const Bitmap& picture, const std::vector<uint8_t>& pixels, int width, int height,
                 UploadedTexture& slot, Pace pace, bool mayCreate);
    bool EnsureTexture(const Bitmap& picture, int width, int height, UploadedTexture& slot);
    SDL_Texture* MakeTexture(int w, int h);
    void UploadRows(UploadedTexture& slot, const uint8_t* pixels, int rows);
    void ReleaseTexture(UploadedTexture& slot);
    void StartTurn(const Bitmap& picture, int turns, TurnedTexture& slot);
    const UploadedTexture* FinishTurn(const Bitmap& picture, TurnedTexture& slot, Pace pace, bool mayCreate,
                                      bool waits, bool& uploaded, bool& isPending);
    bool TurnAhead(bool hasRoom);
    bool UprightAhead(const Bitmap& picture, bool hasRoom);

    SDL_Renderer* sdl;
    bool smooth;
    uint64_t frame = 1;
    std::unordered_map<const Bitmap*, UploadedTexture> textures;
    std::unordered_map<const Bitmap*, TurnedTexture> turnedTextures;
    std::unordered_map<const Bitmap*, bool> failed;
    std::vector<uint8_t> padded;
    SpareTextures spares;
    size_t uploadedBytes = 0;
    int aheadTurns = 0; // how the last picture made ahead was drawn: upright, or turned so
};

} // namespace engine::detail
