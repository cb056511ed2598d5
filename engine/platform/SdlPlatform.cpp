#include "engine/platform/SdlPlatform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <string_view>

#include "engine/core/Application.h"
#include "engine/platform/Runtime.h"
#include "engine/platform/SdlKeys.h"
#include "engine/platform/SdlPointer.h"
#include "engine/platform/StopSignals.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Real frame times longer than the planned wait by more than this are cut down, so one stall
// (a dragged window, a debugger) does not jump the story ahead.
constexpr double LongestFrameSeconds = 1.0 / 3.0;
// The pace when nothing else sets one: no vsync and no target frame rate.
constexpr double DefaultFrameSeconds = 1.0 / 60.0;
// Once nothing has changed on screen for a second, frames come at this pace until something
// does: a resting window costs a third as much, input still wakes it at once, and the story
// clock loses nothing (each frame measures the time that passed), so a message falling due
// shows at most this late.
constexpr double RestingFrameSeconds = 1.0 / 20.0;
constexpr uint64_t FramesUntilResting = 60;

// How much of the window must stay on some display for a remembered place to be used.
constexpr int VisibleMargin = 64;

bool IsOnSomeDisplay(const WindowPlacement& p) {
    SDL_Rect window{p.X, p.Y, p.Width, p.Height};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds, overlap;
        if (SDL_GetDisplayUsableBounds(i, &bounds) != 0) continue;
        if (SDL_IntersectRect(&window, &bounds, &overlap) && overlap.w >= VisibleMargin && overlap.h >= VisibleMargin)
            return true;
    }
    return false;
}

// The usable size of the display the placement stands on (the first display when it has no
// place of its own or stands on none); zero when SDL cannot tell.
SDL_Rect UsableBoundsFor(const WindowPlacement& p) {
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_Point corner{p.X, p.Y};
    for (int i = 0; p.HasPosition && i < SDL_GetNumVideoDisplays(); ++i)
        if (SDL_GetDisplayUsableBounds(i, &bounds) == 0 && SDL_PointInRect(&corner, &bounds)) return bounds;
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return {0, 0, 0, 0};
    return bounds;
}
} // namespace

SdlPlatform::SdlPlatform() = default;

SdlPlatform::~SdlPlatform() { Close(); }

void SdlPlatform::Close() {
    if (sdlWindow) {
        Application::SetOpenURLHandler({});
        Application::SetMoveToBackHandler({});
        SDL_EnableScreenSaver();
    }
    drawer.reset();
    if (sdlRenderer) SDL_DestroyRenderer(sdlRenderer);
    if (sdlWindow) SDL_DestroyWindow(sdlWindow);
    sdlRenderer = nullptr;
    sdlWindow = nullptr;
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted = false;
}

bool SdlPlatform::Open(const WindowOptions& options, std::string* error) {
    Close();
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        Close();
        return false;
    };
    // Touches arrive as finger events; the mouse events SDL makes from them are ignored.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // SIGTERM and SIGINT are StopSignals' (the loop saves and exits with their status).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot open a display");
    videoStarted = true;
    // With no display SDL falls back to its invisible drivers; a window there helps nobody
    // unless it was asked for by name (tests use the dummy driver on purpose).
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        SDL_SetError("no display found (SDL chose its '%s' driver)", driver.c_str());
        return fail("cannot open a display");
    }
    placementNotice.clear();
    const SDL_Rect display = UsableBoundsFor(options.Placement);
    const WindowPlacement place = FitToDisplay(options.Placement, display.w, display.h, &placementNotice);
    normalPlacement = place;
    normalPlacement.Maximized = normalPlacement.Fullscreen = false;
    normalPlacement.HasPosition = place.HasPosition && IsOnSomeDisplay(place);
    int x = normalPlacement.HasPosition ? place.X : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    int y = normalPlacement.HasPosition ? place.Y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    sdlWindow = SDL_CreateWindow(options.Title.c_str(), x, y, place.Width, place.Height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!sdlWindow) return fail("cannot open a window");
    SDL_SetWindowMinimumSize(sdlWindow, options.MinimumWidth, options.MinimumHeight);
    if (options.Icon) SetIcon(*options.Icon);
    if (!CreateRenderer(options.Renderer)) {
        const char* kind = options.Renderer == RendererChoice::Accelerated ? "accelerated" : "software";
        return fail(std::string("cannot draw in the window with the ") + kind + " renderer");
    }
    SDL_ShowWindow(sdlWindow);
    // A window manager puts its frame round the window once it shows, and may shift it by the
    // frame's height; placed again now, the window's inside stands where it was left (the
    // frame's extents are counted once, by SDL), so it does not creep at each start.
    if (normalPlacement.HasPosition) SDL_SetWindowPosition(sdlWindow, x, y);
    if (place.Maximized) SDL_MaximizeWindow(sdlWindow);
    if (place.Fullscreen) SDL_SetWindowFullscreen(sdlWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    drawer = std::make_unique<Renderer>(sdlRenderer);
    // The software renderer draws into the window's own framebuffer, which keeps its pixels
    // between frames: a frame then draws and presents only what changed.
    drawer->SetRedrawsDamage(!accelerated && !redrawsWholeFrame);
    SDL_DisableScreenSaver();
    Application::SetOpenURLHandler([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; });
    Application::SetMoveToBackHandler([window = sdlWindow] { SDL_MinimizeWindow(window); });
    return true;
}

bool SdlPlatform::CreateRenderer(RendererChoice choice) {
    if (choice == RendererChoice::Accelerated || (choice == RendererChoice::Automatic && MayHaveGpu())) {
        sdlRenderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!sdlRenderer) sdlRenderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED);
        if (sdlRenderer && choice == RendererChoice::Automatic && IsGpuEmulated(sdlRenderer)) {
            SDL_DestroyRenderer(sdlRenderer);
            sdlRenderer = nullptr;
        }
    }
    if (!sdlRenderer && choice != RendererChoice::Accelerated) {
        // SDL would otherwise present the software renderer's picture through an OpenGL
        // texture, loading the GL driver (under a GPU-less X server, Mesa's llvmpipe: some
        // 60 MB and a share of a core) for what a plain copy to the window does.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        sdlRenderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdlRenderer) return false;
    SDL_RendererInfo info{};
    bool known = SDL_GetRendererInfo(sdlRenderer, &info) == 0;
    accelerated = known && (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    // The software renderer reports vsync but presents at once (seen with the dummy and
    // offscreen drivers), so only an accelerated renderer's vsync is trusted to pace frames.
    vsync = accelerated && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return true;
}

// Without a GPU device node, OpenGL can only be emulated on the CPU; knowing that before
// creating a GL renderer keeps the GL driver unloaded (Mesa keeps it mapped once loaded).
bool SdlPlatform::MayHaveGpu() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code error;
    if (std::filesystem::exists("/dev/nvidia0", error)) return true;
    for (const auto& node : std::filesystem::directory_iterator("/dev/dri", error))
        if (node.path().filename().string().starts_with("renderD")) return true;
    return false;
#else
    return true;
#endif
}

// An OpenGL renderer on a rasteriser that runs on the CPU (Mesa's llvmpipe, softpipe, swrast):
// our own software path draws the same frames with less memory and time.
bool SdlPlatform::IsGpuEmulated(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::string_view(info.name).find("opengl") != 0)
        return false;
    using GetString = const unsigned char*(SDLCALL*)(unsigned int);
    constexpr unsigned int GlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(GlRenderer) : nullptr;
    return name && IsCpuRasteriserName(reinterpret_cast<const char*>(name));
}

bool SdlPlatform::IsCpuRasteriserName(std::string_view glRenderer) {
    std::string lower(glRenderer);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (lower.find(software) != std::string::npos) return true;
    return false;
}

void SdlPlatform::SetIcon(const Bitmap& icon) {
    if (icon.Width <= 0 || icon.Height <= 0 || icon.Pixels.size() < static_cast<size_t>(icon.Width) * icon.Height * 4)
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.Pixels.data()), icon.Width,
                                                              icon.Height, 32, icon.Width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(sdlWindow, surface);
    SDL_FreeSurface(surface);
}

// Keeps the size and place of the plain window, so a maximised or full-screen window is
// remembered with the size it returns to.
void SdlPlatform::RememberNormalPlacement() {
    Uint32 flags = SDL_GetWindowFlags(sdlWindow);
    if (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIDDEN)) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    // Entering or leaving full screen, the size of the whole display can come before the flag
    // (always so without a window manager); that is never the window's own size.
    SDL_Rect display;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdlWindow), &display) == 0 && width >= display.w &&
        height >= display.h)
        return;
    normalPlacement.Width = width;
    normalPlacement.Height = height;
    SDL_GetWindowPosition(sdlWindow, &normalPlacement.X, &normalPlacement.Y);
    normalPlacement.HasPosition = true;
}

WindowPlacement SdlPlatform::Placement() {
    if (!sdlWindow) return normalPlacement;
    RememberNormalPlacement();
    WindowPlacement place = normalPlacement;
    Uint32 flags = SDL_GetWindowFlags(sdlWindow);
    place.Maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
    place.Fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    return place;
}

void SdlPlatform::ToggleFullscreen() {
    if (!sdlWindow) return;
    bool isFullscreen = (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!isFullscreen) RememberNormalPlacement();
    SDL_SetWindowFullscreen(sdlWindow, isFullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlPlatform::HandleWindowKey(const SDL_KeyboardEvent& key) {
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    bool enter = key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
    if (key.keysym.scancode != SDL_SCANCODE_F11 && !(alt && enter)) return false;
    if (!key.repeat) ToggleFullscreen();
    return true;
}

void SdlPlatform::DrawableSize(int& width, int& height) const {
    width = height = 0;
    if (sdlRenderer && SDL_GetRendererOutputSize(sdlRenderer, &width, &height) == 0) return;
    if (sdlWindow) SDL_GetWindowSizeInPixels(sdlWindow, &width, &height);
}

int SdlPlatform::Run(Runtime& runtime, std::function<bool()> beforeFrame) {
    if (!sdlWindow) return 1;
    int w = 0, h = 0;
    DrawableSize(w, h);
    runtime.SetScreenSize(w, h);
    // A frame that changed nothing visible is not drawn nor presented: the window keeps the last
    // one, and an idle conversation costs the frame's walk, not the rasterising.
    bool presented = false;
    runtime.SetDrawCallback([this, &presented](Scene& scene) {
        if (drawsEveryFrame) drawer->Invalidate();
        presented = drawer->DrawIfChanged(scene, clear);
        if (!presented) return;
        Present();
        ++framesPresented;
    });

    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 previous = SDL_GetPerformanceCounter();
    double plannedWait = 0;
    for (;;) {
        Uint64 frameStart = SDL_GetPerformanceCounter();
        if (beforeFrame && !beforeFrame()) break;

        FrameEvents events;
        bool quitAsked = false;
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (!Translate(event, events)) quitAsked = true;
        if (StopSignals::Received()) quitAsked = true;
        if (quitAsked) {
            // Behaviours save when the app loses focus; closing the window is the last chance.
            if (runtime.hasFocus()) runtime.NotifyFocus(false);
            break;
        }

        Uint64 now = SDL_GetPerformanceCounter();
        double delta = FrameSeconds((now - previous) / frequency, plannedWait);
        previous = now;
        presented = false;
        if (!runtime.RunFrame(static_cast<float>(delta), std::move(events))) break;
        ++framesRun;
        plannedWait = WaitForNextFrame(frameStart, presented);
    }
    runtime.SetDrawCallback({});
    int signal = StopSignals::Received();
    return signal ? StopSignals::ExitStatus(signal) : 0;
}

void SdlPlatform::SetRedrawsWholeFrame(bool value) {
    redrawsWholeFrame = value;
    if (drawer) drawer->SetRedrawsDamage(!accelerated && !redrawsWholeFrame);
}

// A drawing of only what changed is copied to the window rectangle by rectangle.
void SdlPlatform::Present() {
    if (!drawer->drewPart()) {
        SDL_RenderPresent(sdlRenderer);
        return;
    }
    SDL_RenderFlush(sdlRenderer);
    const std::vector<SDL_Rect>& rects = drawer->damage();
    SDL_UpdateWindowSurfaceRects(sdlWindow, rects.data(), static_cast<int>(rects.size()));
}

// Without a present that waits for vsync, the rest of the frame's interval is spent waiting for
// an event, so input still wakes the loop at once and an idle window rests. The next frame
// measures the time that passed, so the story clock and animations lose nothing.
double SdlPlatform::WaitForNextFrame(Uint64 frameStart, bool presented) {
    framesUnchanged = presented ? 0 : framesUnchanged + 1;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    bool presentWaits =
        presented && vsync && !(SDL_GetWindowFlags(sdlWindow) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
    double interval =
        FrameInterval(Application::targetFrameRate(), presentWaits, framesUnchanged, Application::secondsUntilDue());
    double spent = (SDL_GetPerformanceCounter() - frameStart) / frequency;
    if (spent >= interval) return interval;
    // At rest the wait is rounded up, so a frame woken for something due finds it due; while
    // frames move it is rounded down, as it always was, so their pace stays as it was.
    double wait = (interval - spent) * 1000;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(framesUnchanged >= FramesUntilResting ? std::ceil(wait) : wait));
    // The wait leaves SDL's end-of-poll marker queued ahead of what arrived meanwhile; without
    // this the next frame's poll would stop at it and see that input one frame late.
    SDL_FlushEvent(SDL_POLLSENTINEL);
    return interval;
}

double SdlPlatform::FrameInterval(int targetFrameRate, bool presentWaits, uint64_t framesUnchanged,
                                  double secondsUntilDue) {
    double interval = targetFrameRate > 0 ? 1.0 / targetFrameRate : 0;
    if (!presentWaits) interval = std::max(interval, DefaultFrameSeconds);
    if (framesUnchanged < FramesUntilResting) return interval;
    double rest = secondsUntilDue > 0 ? std::min(secondsUntilDue, LongestRestSeconds) : RestingFrameSeconds;
    return std::max(interval, rest);
}

double SdlPlatform::FrameSeconds(double measured, double plannedWait) {
    return std::clamp(measured, 0.0, plannedWait + LongestFrameSeconds);
}

bool SdlPlatform::Translate(const SDL_Event& e, FrameEvents& events) {
    int windowW = 1, windowH = 1, drawW = 1, drawH = 1;
    SDL_GetWindowSize(sdlWindow, &windowW, &windowH);
    DrawableSize(drawW, drawH);
    float toDrawableX = windowW > 0 ? static_cast<float>(drawW) / windowW : 1;
    float toDrawableY = windowH > 0 ? static_cast<float>(drawH) / windowH : 1;

    switch (e.type) {
    case SDL_QUIT:
        return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) events.Resize = std::make_pair(drawW, drawH);
        if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            RememberNormalPlacement();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) drawer->Invalidate();
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) events.FocusChanges.push_back(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) events.FocusChanges.push_back(false);
        break;
    case SDL_KEYDOWN: {
        KeyCode key;
        if (HandleWindowKey(e.key) || !KeyForScancode(e.key.keysym.scancode, key)) break;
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
    return true;
}

bool SdlPlatform::ParseRendererChoice(std::string_view name, RendererChoice& choice) {
    if (name == "software") choice = RendererChoice::Software;
    else if (name == "accelerated") choice = RendererChoice::Accelerated;
    else if (name == "automatic") choice = RendererChoice::Automatic;
    else return false;
    return true;
}

std::string SdlPlatform::PreferredDataFolder(const std::string& organisation, const std::string& app) {
    char* path = SDL_GetPrefPath(organisation.c_str(), app.c_str());
    if (!path) return {};
    std::string folder = path;
    SDL_free(path);
    return folder;
}

std::string SdlPlatform::LanguageNameForCode(std::string_view code) {
    static const std::map<std::string, std::string, std::less<>> names = {
        {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"cs", "Czech"},      {"da", "Danish"},
        {"de", "German"},     {"el", "Greek"},      {"en", "English"},   {"es", "Spanish"},    {"et", "Estonian"},
        {"fi", "Finnish"},    {"fr", "French"},     {"he", "Hebrew"},    {"hi", "Hindi"},      {"hu", "Hungarian"},
        {"id", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},  {"kk", "Kazakh"},     {"ko", "Korean"},
        {"lt", "Lithuanian"}, {"lv", "Latvian"},    {"nb", "Norwegian"}, {"nl", "Dutch"},      {"no", "Norwegian"},
        {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},    {"sk", "Slovak"},
        {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
        {"zh", "Chinese"},
    };
    std::string language;
    for (char c : code) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    auto found = names.find(language);
    return found == names.end() ? "Unknown" : found->second;
}

std::string SdlPlatform::SystemLanguageName() {
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return "Unknown";
    std::string name = locales[0].language ? LanguageNameForCode(locales[0].language) : "Unknown";
    SDL_free(locales);
    return name;
}

} // namespace engine
