#pragma once
// Large textures no picture uses any more, kept a while for the next picture of the same size.
// Making a texture of a full-screen picture means fresh memory for the software renderer's
// surface: some 5 ms of page faults for a 2048 x 1152 comic picture, where its upload into a
// kept texture costs a tenth of that; and destroying it gives the memory back in the frame. The
// comics' pictures are all of one size, so after the first two each page reuses a texture.
// At most MaxKept are kept; one left unused for the idle frames is destroyed, one a frame.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine::detail {

class SpareTextures {
public:
    static constexpr size_t MaxKept = 2;

    SpareTextures() = default;
    ~SpareTextures() { Clear(); }
    SpareTextures(const SpareTextures&) = delete;
    SpareTextures& operator=(const SpareTextures&) = delete;

    // A kept texture of exactly w x h texels, or null.
    SDL_Texture* Take(int w, int h);
    bool Has(int w, int h) const;
    // Keeps `texture` (w x h texels), last used in `frame`; beyond MaxKept the oldest goes. A
    // texture made for a picture on its way (`reserved`) is kept until taken.
    void Keep(SDL_Texture* texture, int w, int h, uint64_t frame, bool reserved = false);
    // Destroys one texture kept unused for more than `idleFrames` (not a reserved one).
    void DropIdle(uint64_t frame, uint64_t idleFrames);
    void Clear();
    size_t size() const { return kept.size(); }

private:
    struct Spare {
        SDL_Texture* Texture = nullptr;
        int W = 0, H = 0;
        uint64_t Frame = 0;
        bool Reserved = false;
    };
    std::vector<Spare> kept; // oldest first
};

} // namespace engine::detail
