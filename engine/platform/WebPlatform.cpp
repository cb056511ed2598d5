#ifdef __EMSCRIPTEN__
#include "engine/platform/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Application.h"
#include "engine/platform/Runtime.h"
#include "engine/platform/SdlKeys.h"
#include "engine/platform/SdlPointer.h"
#include "engine/render/Renderer.h"

namespace {
// As the window's: one stall (a page in the background) does not jump the story ahead.
constexpr double LongestFrameSeconds = 1.0 / 3.0;
// The page's element the canvas fills; the page sizes it to the screen (web/site/index.html).
constexpr const char* ScreenElement = "#screen";
} // namespace

// The browser's back button: the page keeps one history entry of its own above the one it was
// opened at, so a back press lands on the page (popstate) and is counted for the next frame.
EM_JS(void, relay_web_listen_back, (), {
    Module.relayBackPresses = 0;
    if (!(history.state && history.state.relay)) history.pushState({relay : true}, "");
    window.addEventListener("popstate", function() { Module.relayBackPresses++; });
});
EM_JS(int, relay_web_take_back_presses, (), {
    var count = Module.relayBackPresses | 0;
    Module.relayBackPresses = 0;
    return count;
});
// A back press the game did not take as leaving: the entry is put back for the next one.
EM_JS(void, relay_web_keep_back, (), { history.pushState({relay : true}, ""); });
EM_JS(void, relay_web_leave, (), { history.back(); });
EM_JS(void, relay_web_open_url, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
EM_JS(void, relay_web_show_fault, (const char* text), {
    var message = UTF8ToString(text);
    console.error("relay: " + message);
    var element = document.getElementById("fault");
    if (element) {
        element.textContent = message;
        element.hidden = false;
    }
});

namespace engine {

WebPlatform::WebPlatform() = default;

WebPlatform::~WebPlatform() {
    Stop();
    drawer.reset();
    if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
}

void WebPlatform::ShowFault(const std::string& text) { relay_web_show_fault(text.c_str()); }

bool WebPlatform::Open(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return false;
    };
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot use the page's canvas");
    double width = 0, height = 0;
    emscripten_get_element_css_size(ScreenElement, &width, &height);
    screenWidth = std::max(1, static_cast<int>(std::lround(width)));
    screenHeight = std::max(1, static_cast<int>(std::lround(height)));
    sdlWindow = SDL_CreateWindow("Relay", 0, 0, screenWidth, screenHeight, SDL_WINDOW_ALLOW_HIGHDPI);
    if (!sdlWindow) return fail("cannot use the page's canvas");
    sdlRenderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED);
    if (!sdlRenderer) sdlRenderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!sdlRenderer) return fail("the browser gives no way to draw");
    drawer = std::make_unique<Renderer>(sdlRenderer);
    // A tab opened with "noopener" cannot be seen from here: the browser took the address.
    Application::SetOpenURLHandler([](const std::string& url) {
        relay_web_open_url(url.c_str());
        return true;
    });
    Application::SetMoveToBackHandler([this] {
        movedToBack = true;
        relay_web_leave();
    });
    relay_web_listen_back();
    emscripten_set_visibilitychange_callback(this, true, &WebPlatform::OnVisibility);
    return true;
}

void WebPlatform::Start(Runtime& runtime, std::function<bool()> beforeFrame) {
    running = &runtime;
    checkBeforeFrame = std::move(beforeFrame);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(sdlRenderer, &width, &height);
    runtime.SetScreenSize(width, height);
    runtime.SetDrawCallback([this](Scene& scene) {
        if (drawsEveryFrame) drawer->Invalidate();
        if (drawer->DrawIfChanged(scene, clear)) SDL_RenderPresent(sdlRenderer);
    });
    previousMs = emscripten_get_now();
    // 0 frames a second: the browser's animation callback paces the frames; false: return now,
    // the page keeps the program alive.
    emscripten_set_main_loop_arg(&WebPlatform::RunFrame, this, 0, false);
}

void WebPlatform::Stop() {
    if (!running) return;
    emscripten_cancel_main_loop();
    emscripten_set_visibilitychange_callback(nullptr, true, nullptr);
    running->SetDrawCallback({});
    running = nullptr;
    Application::SetOpenURLHandler({});
    Application::SetMoveToBackHandler({});
}

void WebPlatform::RunFrame(void* platform) { static_cast<WebPlatform*>(platform)->Frame(); }

void WebPlatform::Frame() {
    if (checkBeforeFrame && !checkBeforeFrame()) {
        Stop();
        return;
    }
    FrameEvents events;
    FitToScreen(events);
    SDL_Event event;
    while (SDL_PollEvent(&event)) Translate(event, events);
    int backPresses = relay_web_take_back_presses();
    for (int i = 0; i < backPresses; ++i) events.KeysDown.push_back(KeyCode::Back);

    double now = emscripten_get_now();
    double delta = std::clamp((now - previousMs) / 1000.0, 0.0, LongestFrameSeconds);
    previousMs = now;
    movedToBack = false;
    if (!running->RunFrame(static_cast<float>(delta), std::move(events))) {
        running->NotifyFocus(false);
        Stop();
        return;
    }
    const FrameCost& cost = running->lastFrameCost();
    costSum.Update += cost.Update;
    costSum.Rebuild += cost.Rebuild;
    costSum.Draw += cost.Draw;
    ++costFrames;
    if (backPresses > 0 && !movedToBack) relay_web_keep_back();
}

int WebPlatform::TakeFrameCost(FrameCost& mean) {
    int frames = costFrames;
    double share = frames > 0 ? 1.0 / frames : 0;
    mean = {costSum.Update * share, costSum.Rebuild * share, costSum.Draw * share};
    costSum = {};
    costFrames = 0;
    return frames;
}

// The page sizes the screen element (the whole viewport); the canvas follows it, its pixels at
// the device's pixel ratio (SDL's high-DPI window on the web).
void WebPlatform::FitToScreen(FrameEvents& events) {
    double width = 0, height = 0;
    if (emscripten_get_element_css_size(ScreenElement, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS) return;
    int w = std::max(1, static_cast<int>(std::lround(width)));
    int h = std::max(1, static_cast<int>(std::lround(height)));
    if (w == screenWidth && h == screenHeight) return;
    screenWidth = w;
    screenHeight = h;
    SDL_SetWindowSize(sdlWindow, w, h);
    int drawW = 0, drawH = 0;
    SDL_GetRendererOutputSize(sdlRenderer, &drawW, &drawH);
    events.Resize = std::make_pair(drawW, drawH);
    drawer->Invalidate();
}

// No frame runs while the page is hidden, and a phone may end a hidden page without a word: the
// behaviours hear of it now, so they save now.
int WebPlatform::OnVisibility(int, const EmscriptenVisibilityChangeEvent* change, void* platform) {
    auto* self = static_cast<WebPlatform*>(platform);
    if (!self->running) return false;
    bool visible = !change->hidden;
    if (visible != self->running->hasFocus()) self->running->NotifyFocus(visible);
    if (visible) {
        self->previousMs = emscripten_get_now();
        if (self->drawer) self->drawer->Invalidate();
    }
    return false;
}

void WebPlatform::Translate(const SDL_Event& e, FrameEvents& events) {
    int windowW = 1, windowH = 1, drawW = 1, drawH = 1;
    SDL_GetWindowSize(sdlWindow, &windowW, &windowH);
    SDL_GetRendererOutputSize(sdlRenderer, &drawW, &drawH);
    float toDrawableX = windowW > 0 ? static_cast<float>(drawW) / windowW : 1;
    float toDrawableY = windowH > 0 ? static_cast<float>(drawH) / windowH : 1;

    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) drawer->Invalidate();
        break;
    case SDL_KEYDOWN: {
        KeyCode key;
        // Escape is the browser's own (leaving full screen); the back button is the back key.
        if (!KeyForScancode(e.key.keysym.scancode, key) || key == KeyCode::Escape) break;
        if (!e.key.repeat || RepeatsWhenHeld(key)) events.KeysDown.push_back(key);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
        TranslateMouse(e, toDrawableX, toDrawableY, events);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        finger.Translate(e.tfinger, e.type, static_cast<float>(drawW), static_cast<float>(drawH), events);
        break;
    default:
        break;
    }
}

} // namespace engine
#endif
