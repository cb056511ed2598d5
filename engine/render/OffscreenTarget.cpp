/*
 * Draws scenes into memory and reads the result back as single colours, a bitmap or a PNG file.
 * Create builds the surface, the SDL renderer and the drawer in that order, each resting on the
 * one before, and Destroy takes them down in reverse. The reading methods flush SDL's queued
 * drawing first, so that the surface's memory holds what was drawn.
 */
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
        // A surface whose renderer could not be made is freed here, so a non-null surface always
        // means that the SDL renderer and the drawer exist too.
        Destroy();
        return false;
    }
    drawer = std::make_unique<Renderer>(sdl);
    return true;
}

bool OffscreenTarget::Resize(int w, int h, std::string* error) {
    // The same size keeps the target and its pixels; any other size, or no target yet, goes
    // through Create.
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
    // The pitch counts bytes and can exceed width times four, so the row is found in bytes before
    // it is read as 32-bit pixels.
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
    // Alpha is the top byte: 0x80FF4020 gives red 255, green 64, blue 32 and alpha 128.
    return {static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb),
            static_cast<uint8_t>(argb >> 24)};
}

Bitmap OffscreenTarget::ReadPixels() {
    Bitmap picture;
    if (!surface) return picture;
    picture.Width = surface->w;
    picture.Height = surface->h;
    picture.Pixels.resize(static_cast<size_t>(surface->w) * surface->h * 4);
    SDL_RenderFlush(sdl);
    for (int y = 0; y < surface->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                            static_cast<size_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            uint32_t argb = row[x];
            uint8_t* p = picture.PixelAt(x, y);
            p[0] = static_cast<uint8_t>(argb >> 16), p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb), p[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    return picture;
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
