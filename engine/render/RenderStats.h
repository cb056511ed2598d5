#pragma once
// What the renderer did in its last Draw, for tests and benchmarks.
#include <cstddef>

namespace engine {

struct RenderStats {
    int DrawCalls = 0;      // SDL_RenderGeometry calls
    int Vertices = 0;       // vertices handed to SDL
    int Indices = 0;        // indices handed to SDL
    int Graphics = 0;       // graphics whose mesh was drawn
    int Culled = 0;         // graphics skipped: fully clipped, off screen or fully transparent
    int Covered = 0;        // graphics skipped under a later opaque graphic covering the target
    int FastQuads = 0;      // quads sent in the software renderer's exact copy order
    int TextureUploads = 0; // textures created or refreshed from their Bitmap
    size_t UploadedBytes = 0; // texture bytes uploaded for the frame's graphics (not those made ahead)
};

} // namespace engine
