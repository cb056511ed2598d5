#pragma once
// The browser backend: the page's canvas as the window, frames from the browser's animation
// callback (one Runtime frame each; nothing blocks), touch and mouse as the pointer, the
// browser's back button as the back key, links opened in a new tab. The canvas fills the
// page's screen element at the device's pixel ratio; a hidden page tells every behaviour the
// app lost focus at once, since no frame runs while it is hidden. Only in the browser build
// (__EMSCRIPTEN__); docs/web.md.
#ifdef __EMSCRIPTEN__
#include <SDL.h>

#include "engine/platform/SdlPointer.h"

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Color.h"
#include "engine/platform/FrameCost.h"
#include "engine/platform/FrameEvents.h"

struct EmscriptenVisibilityChangeEvent;

namespace engine {

class Runtime;
class Renderer;

class WebPlatform {
public:
    WebPlatform();
    ~WebPlatform();
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // Opens the canvas; false with `error` set when the browser gives no drawing context.
    bool Open(std::string* error);
    // Hands the frames to the browser and returns at once: from now on each animation frame
    // runs `beforeFrame` (false ends the frames) and one frame of `runtime`.
    void Start(Runtime& runtime, std::function<bool()> beforeFrame = {});
    void SetClearColor(Color value) { clear = value; }
    // Draws every frame, changed or not (the benchmark's setting, as the desktop's).
    void SetDrawsEveryFrame(bool value) { drawsEveryFrame = value; }
    // The frames run since the last call, and their mean cost (the Runtime's measure).
    int TakeFrameCost(FrameCost& mean);

    // Shows a fault over the page (the page's own element), for a run that cannot go on.
    static void ShowFault(const std::string& text);

private:
    static void RunFrame(void* platform);
    void Frame();
    void FitToScreen(FrameEvents& events);
    void Translate(const SDL_Event& event, FrameEvents& events);
    void Stop();
    static int OnVisibility(int type, const EmscriptenVisibilityChangeEvent* change, void* platform);

    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<Renderer> drawer;
    Runtime* running = nullptr;
    std::function<bool()> checkBeforeFrame;
    Color clear = Color::Black();
    double previousMs = 0;
    int screenWidth = 0, screenHeight = 0; // the screen element's size in CSS pixels
    SingleFinger finger;
    bool movedToBack = false;
    bool drawsEveryFrame = false;
    FrameCost costSum;
    int costFrames = 0;
};

} // namespace engine
#endif
