#pragma once
// A drawing target with no window: an ARGB8888 SDL_Surface and a software SDL_Renderer over
// it. Needs no SDL_Init(SDL_INIT_VIDEO), so it serves the headless backend, screenshots and
// tests. Resize() makes a new surface, SDL renderer and Renderer (textures are uploaded
// again); references from renderer() taken before it are then stale.
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/core/Bitmap.h"
#include "engine/core/Color.h"
#include "engine/core/Color32.h"
#include "engine/render/Renderer.h"

namespace engine {

class Scene;

class OffscreenTarget {
public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool Create(int width, int height, std::string* error);
    bool Resize(int width, int height, std::string* error = nullptr);
    bool isCreated() const { return surface != nullptr; }
    int width() const { return surface ? surface->w : 0; }
    int height() const { return surface ? surface->h : 0; }

    Renderer& renderer() { return *drawer; }
    // Clears, draws the scene and finishes the drawing into the surface.
    void Draw(Scene& scene, Color clear);
    // One pixel, straight RGBA; transparent black outside the surface.
    Color32 PixelAt(int x, int y);
    bool SavePng(const std::string& path, std::string* error);
    // Every pixel of the last drawing, straight RGBA.
    Bitmap ReadPixels();

private:
    void Destroy();

    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<Renderer> drawer;
};

} // namespace engine
