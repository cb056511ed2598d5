#pragma once
// A picture in memory: 8-bit R, G, B, A per pixel in that byte order (SDL_PIXELFORMAT_RGBA32),
// straight (not premultiplied) alpha, rows top to bottom. Whoever changes the pixels bumps
// Version, so the renderer knows when to upload its texture again.
#include <cstdint>
#include <vector>

namespace engine {

struct Bitmap {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels; // Width * Height * 4 bytes
    uint64_t Version = 0;
    bool IsOpaque = false; // every pixel's alpha is 255 (then nothing drawn under it shows)
    // Optional: the pixels already laid out as the renderer's texture wants them, made off the
    // frame by whoever decoded the picture (for Version TexturePixelsVersion). The renderer
    // uploads them instead of converting in the frame, then frees them.
    mutable std::vector<uint8_t> TexturePixels;
    uint64_t TexturePixelsVersion = 0;

    uint8_t* PixelAt(int x, int y) { return Pixels.data() + (static_cast<size_t>(y) * Width + x) * 4; }
    const uint8_t* PixelAt(int x, int y) const { return Pixels.data() + (static_cast<size_t>(y) * Width + x) * 4; }
};

} // namespace engine
