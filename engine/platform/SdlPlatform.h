#pragma once
// The window backend: one resizable, HiDPI-aware SDL window with an accelerated renderer
// (vsync when available, software otherwise) and the main loop that feeds the Runtime. The
// canvas is laid out for the window's drawable size in pixels, and pointer positions are
// scaled from window to drawable pixels. Each loop turn gathers SDL's events into
// FrameEvents, measures the real frame time, runs one frame whose draw step clears, draws the
// scene and presents, and paces to Application::targetFrameRate when vsync does not. Closing
// the window tells every behaviour that the app lost focus (so state can be saved) before the
// loop ends. Open() installs the Application handlers for opening addresses and sending the
// app to the back (minimising the window); the destructor removes them.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Color.h"
#include "engine/platform/FrameEvents.h"

namespace engine {

class Runtime;
class Renderer;

struct WindowOptions {
    int Width = 540;
    int Height = 960;
    std::string Title = "Relay";
};

class SdlPlatform {
public:
    SdlPlatform();
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Opens the window; false with `error` set when there is no display to open it on.
    bool Open(const WindowOptions& options, std::string* error);
    // Runs frames until the window closes or `beforeFrame` returns false; returns the exit
    // status (0). `beforeFrame` may be empty.
    int Run(Runtime& runtime, std::function<bool()> beforeFrame = {});
    void SetClearColor(Color value) { clear = value; }

    Renderer* renderer() const { return drawer.get(); }
    SDL_Window* window() const { return sdlWindow; }
    bool hasVsync() const { return vsync; }
    // The drawable size in pixels (larger than the window size on HiDPI screens).
    void DrawableSize(int& width, int& height) const;

    // The folder for saved data (SDL_GetPrefPath), or empty if there is none.
    static std::string PreferredDataFolder(const std::string& organisation, const std::string& app);
    // The system's first preferred language as an English name ("English", "Russian", …,
    // "Unknown").
    static std::string SystemLanguageName();
    // "en", "en_GB", "ru-RU" … -> "English", "Russian"; "Unknown" for codes not in the table.
    static std::string LanguageNameForCode(std::string_view code);

private:
    // Adds one SDL event to `events`; returns false on a request to quit.
    bool Translate(const SDL_Event& event, FrameEvents& events);
    void AddPointer(FrameEvents& events, PointerInput::Kind kind, float windowX, float windowY, float wheel = 0);
    void Close();

    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<Renderer> drawer;
    bool videoStarted = false;
    bool vsync = false;
    Color clear = Color::Black();
    bool fingerDown = false;
    SDL_FingerID trackedFinger = 0;
};

} // namespace engine
