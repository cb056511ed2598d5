#pragma once
// The window backend: one resizable, HiDPI-aware SDL window with a renderer of the kind asked
// for (by default accelerated with vsync when a GPU draws, software otherwise) and the main loop
// that feeds the Runtime. The
// canvas is laid out for the window's drawable size in pixels, and pointer positions are
// scaled from window to drawable pixels. Each loop turn gathers SDL's events into
// FrameEvents, measures the real frame time, runs one frame whose draw step clears, draws the
// scene and presents — only when something visible changed (Renderer::DrawIfChanged) or the
// window was exposed or resized — and paces to Application::targetFrameRate when vsync does
// not (20 frames a second once nothing has changed for a while), waiting for the next event
// rather than sleeping through it. Closing
// the window tells every behaviour that the app lost focus (so state can be saved) before the
// loop ends. Open() installs the Application handlers for opening addresses and sending the
// app to the back (minimising the window); the destructor removes them. F11 and Alt+Enter
// toggle full screen here, in the window, and never reach the game as keys.
#include <SDL.h>

#include "engine/platform/SdlPointer.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Bitmap.h"
#include "engine/core/Color.h"
#include "engine/platform/FrameEvents.h"
#include "engine/platform/WindowPlacement.h"

namespace engine {

class Runtime;
class Renderer;

enum class RendererChoice { Automatic, Accelerated, Software };

struct WindowOptions {
    WindowPlacement Placement;
    std::string Title = "Relay";
    RendererChoice Renderer = RendererChoice::Automatic;
    const Bitmap* Icon = nullptr; // RGBA32; none when null
    int MinimumWidth = 360;
    int MinimumHeight = 400;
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
    // Draws every frame, changed or not: the old behaviour, kept to measure against.
    void SetDrawsEveryFrame(bool value) { drawsEveryFrame = value; }
    // Draws the whole frame each time something changed, not only the part that did (the
    // software renderer's default): the old behaviour, kept to measure against.
    void SetRedrawsWholeFrame(bool value);

    Renderer* renderer() const { return drawer.get(); }
    SDL_Window* window() const { return sdlWindow; }
    bool hasVsync() const { return vsync; }
    bool isAccelerated() const { return accelerated; }
    // The window's place now, for the app to keep between runs.
    WindowPlacement Placement();
    // What Open changed of the placement asked for (a size larger than the display), or empty.
    const std::string& PlacementNotice() const { return placementNotice; }
    void ToggleFullscreen();
    // Frames run by Run, and those of them that were drawn and presented.
    uint64_t runFrames() const { return framesRun; }
    uint64_t presentedFrames() const { return framesPresented; }
    // The drawable size in pixels (larger than the window size on HiDPI screens).
    void DrawableSize(int& width, int& height) const;

    // The folder for saved data (SDL_GetPrefPath), or empty if there is none.
    static std::string PreferredDataFolder(const std::string& organisation, const std::string& app);
    // The system's first preferred language as an English name ("English", "Russian", …,
    // "Unknown").
    static std::string SystemLanguageName();
    // "en", "en_GB", "ru-RU" … -> "English", "Russian"; "Unknown" for codes not in the table.
    static std::string LanguageNameForCode(std::string_view code);
    // "software", "accelerated", "automatic"; false for any other name.
    static bool ParseRendererChoice(std::string_view name, RendererChoice& choice);
    // Seconds from one frame's start to the next: the target frame rate's, or 60 a second when
    // the present does not wait for vsync, and 20 a second once `framesUnchanged` frames in a
    // row drew nothing new (60 of them: a window at rest) — or, at rest, until the game's next
    // thing is due (`secondsUntilDue`, Application::secondsUntilDue) when it said one, at most
    // LongestRestSeconds.
    static double FrameInterval(int targetFrameRate, bool presentWaits, uint64_t framesUnchanged,
                                double secondsUntilDue = 0);
    // The frame time the engine is given for `measured` seconds of real time after a wait of
    // `plannedWait`: all of it, but a third of a second at most beyond the wait, so one stall
    // (a dragged window, a debugger) does not jump the story ahead.
    static double FrameSeconds(double measured, double plannedWait);
    static constexpr double LongestRestSeconds = 1.0;
    // Whether an OpenGL renderer string names a rasteriser that runs on the CPU.
    static bool IsCpuRasteriserName(std::string_view glRenderer);

private:
    // Adds one SDL event to `events`; returns false on a request to quit.
    bool Translate(const SDL_Event& event, FrameEvents& events);
    void Close();
    bool CreateRenderer(RendererChoice choice);
    static bool MayHaveGpu();
    static bool IsGpuEmulated(SDL_Renderer* renderer);
    void SetIcon(const Bitmap& icon);
    void RememberNormalPlacement();
    // True for a key press the window itself handles (full screen).
    bool HandleWindowKey(const SDL_KeyboardEvent& key);
    // Waits until the next frame is due or an event comes; returns the wait planned, in seconds.
    double WaitForNextFrame(Uint64 frameStart, bool presented);
    void Present();

    SDL_Window* sdlWindow = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<Renderer> drawer;
    bool videoStarted = false;
    bool vsync = false;
    bool accelerated = false;
    WindowPlacement normalPlacement;
    std::string placementNotice;
    Color clear = Color::Black();
    SingleFinger finger;
    bool drawsEveryFrame = false;
    bool redrawsWholeFrame = false;
    uint64_t framesRun = 0;
    uint64_t framesPresented = 0;
    uint64_t framesUnchanged = 0; // in a row, up to the last
};

} // namespace engine
