#pragma once
// What the renderer knows of the mesh it is emitting, shared by its frame building
// (Renderer.cpp) and its quad and triangle emission (RendererMeshes.cpp), with the small
// colour and uv helpers both use.
#include <SDL.h>

#include <cmath>
#include <cstdint>

#include "engine/core/Matrix2D.h"
#include "engine/render/Renderer.h"
#include "engine/render/detail/TextureCache.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

struct Renderer::MeshContext {
    const VertexHelper* Mesh = nullptr;
    Matrix2D ToPixels;
    bool AxisAligned = true;
    const detail::UploadedTexture* Texture = nullptr;
    float UScale = 1, VScale = 1; // picture uv -> padded texture uv
    float TexelU = 0, TexelV = 0; // one texel of the padded texture
    float Tint[4] = {1, 1, 1, 1};
    bool PlainTint = true;
    SDL_Rect Visible{}; // the target, within the graphic's clip
    int Turns = 0;      // quarter turns (clockwise) of the texture against the picture
};

namespace detail {

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

inline uint8_t Scaled(uint8_t channel, float factor) {
    float v = channel * factor;
    return static_cast<uint8_t>(v >= 255 ? 255 : (v <= 0 ? 0 : std::lround(v)));
}

inline bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

} // namespace detail
} // namespace engine
