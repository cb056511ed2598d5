#include "engine/render/OffscreenTarget.h"

#include <SDL_image.h>

namespace engine {

OffscreenTarget::~OffscreenTarget() { Destroy(); }

void OffscreenTarget::Destroy() {
    drawer.reset(); // its textures belong to the SDL renderer, so they go first
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
    sdl = nullptr;
    surface = nullptr;
}

bool OffscreenTarget::Create(int w, int h, std::string* error) {
    Destroy();
    if (w <= 0 || h <= 0) {
        if (error) *error = "offscreen target size must be positive, got " + std::to_string(w) + "x" + std::to_string(h);
        return false;
    }
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) sdl = SDL_CreateSoftwareRenderer(surface);
    if (!surface || !sdl) {
        if (error) *error = std::string("cannot make an offscreen target: ") + SDL_GetError();
        Destroy();
        return false;
    }
    drawer = std::make_unique<Renderer>(sdl);
    return true;
}

bool OffscreenTarget::Resize(int w, int h, std::string* error) {
    if (surface && surface->w == w && surface->h == h) return true;
    return Create(w, h, error);
}

void OffscreenTarget::Draw(Scene& scene, Color clear) {
    if (!drawer) return;
    drawer->Draw(scene, clear);
    SDL_RenderPresent(sdl);
}

Color32 OffscreenTarget::PixelAt(int x, int y) {
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return {};
    SDL_RenderFlush(sdl);
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

bool OffscreenTarget::SavePng(const std::string& path, std::string* error) {
    if (!surface) {
        if (error) *error = "no offscreen target to save";
        return false;
    }
    SDL_RenderFlush(sdl);
    if (IMG_SavePNG(surface, path.c_str()) != 0) {
        if (error) *error = "cannot save " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

} // namespace engine
