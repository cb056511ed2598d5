// The window backend drives frames and draws through the Renderer; SDL's dummy video driver
// stands in for a display.
#include <gmock/gmock.h>

#include <csignal>
#include <limits>

#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/StopSignals.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Stands in for the game: it sits on an object in the scene and notes what reaches a behaviour
// through Input and the focus callback. The tests keep the pointer from AddComponent and read the
// counts after Run returns, so the scene has to outlive those reads.
class Recorder final : public ComponentBase<Recorder, Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "Recorder"; }
    void Update() override {
        ++updates;
        if (Input::GetKeyDown(KeyCode::Escape)) ++escapes;
        // Sweeps the codes from 0 to End inclusive. A key code with a value above End would reach
        // the game without being noted here.
        for (int k = 0; k <= static_cast<int>(KeyCode::End); ++k)
            if (Input::GetKeyDown(static_cast<KeyCode>(k))) seen.push_back(std::string(KeyCodeName(static_cast<KeyCode>(k))));
    }
    // Grows over the whole life of the recorder, so a test that runs the loop several times clears
    // it between runs.
    std::vector<std::string> seen;
    // Counts only losses, so gaining focus when the window opens does not disturb the expected
    // count of 1.
    void OnApplicationFocus(bool hasFocus) override {
        if (!hasFocus) ++focusLosses;
    }
    int updates = 0, escapes = 0, focusLosses = 0;
};

// Puts a key press into SDL's own queue, so the loop meets it the way it meets a real one.
// Everything not set here stays zero, keysym.sym included, so these tests pass only while keys are
// told apart by scancode.
void PushKey(SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = modifiers;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
}

// A width of 320 is below the window's minimum, so a test that needs an exact width sets its own
// or asks for the real size.
WindowOptions SmallWindow() {
    WindowOptions options;
    options.Placement.Width = 320;
    options.Placement.Height = 480;
    options.Title = "test";
    return options;
}

TEST(WindowBackendTest, RunsFramesTranslatesKeysAndSaysFocusLostBeforeQuitting) {
    SdlPlatform platform;
    std::string error;
    // A machine that cannot open a window skips the test instead of failing it, with the reason
    // that Open left in error. The other tests that open a window do the same.
    if (!platform.Open(SmallWindow(), &error)) GTEST_SKIP() << "no display: " << error;

    Scene scene;
    GameObject* root = scene.CreateRoot("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto* recorder = root->AddComponent<Recorder>();
    root->AddComponent<Image>();
    Runtime runtime(scene);

    int frames = 0;
    // The callback is asked once per frame, and returning false ends the loop. Events pushed from
    // inside it wait in the queue until the loop next reads events.
    int result = platform.Run(runtime, [&] {
        ++frames;
        if (frames == 2) PushKey(SDL_SCANCODE_ESCAPE);
        // The quit comes two frames after Escape, which leaves the key time to reach Update before
        // the loop ends.
        if (frames == 4) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        // The limit of 10 only keeps the test from hanging if the quit event is ignored. Ending at
        // 4 shows that the event did it.
        return frames < 10;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(frames, 4) << "the quit event ends the loop";
    EXPECT_EQ(recorder->escapes, 1);
    EXPECT_EQ(recorder->focusLosses, 1);
    // The Image is the one thing to draw; the Canvas, RectTransform and Recorder beside it add
    // nothing to the count.
    EXPECT_EQ(platform.renderer()->stats().Graphics, 1);
}

struct KeyCase {
    SDL_Scancode Scancode;
    Uint16 Modifiers;
    bool Repeat;
    const char* Seen; // the game's key, or "" when the game sees nothing
};

TEST(WindowBackendTest, KeysReachTheGameAsTheirCodesAndWindowKeysStayInTheWindow) {
    // Keypad 2 and keypad Enter give the same codes as the main keys. A gives nothing, because no
    // code in the recorder's sweep answers to it.
    const KeyCase cases[] = {
        {SDL_SCANCODE_1, KMOD_NONE, false, "1"},          {SDL_SCANCODE_KP_2, KMOD_NONE, false, "2"},
        {SDL_SCANCODE_1, KMOD_NONE, true, ""},            // a held answer key answers once
        {SDL_SCANCODE_SPACE, KMOD_NONE, false, "space"},  {SDL_SCANCODE_RETURN, KMOD_NONE, false, "return"},
        {SDL_SCANCODE_KP_ENTER, KMOD_NONE, false, "return"},
        {SDL_SCANCODE_RETURN, KMOD_LALT, false, ""},      // Alt+Enter is full screen
        {SDL_SCANCODE_F11, KMOD_NONE, false, ""},         // so is F11
        {SDL_SCANCODE_UP, KMOD_NONE, true, "up"},         // held scroll keys keep scrolling
        {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, true, "pagedown"},
        {SDL_SCANCODE_HOME, KMOD_NONE, false, "home"},    {SDL_SCANCODE_END, KMOD_NONE, false, "end"},
        {SDL_SCANCODE_A, KMOD_NONE, false, ""},
    };
    SdlPlatform platform;
    std::string error;
    if (!platform.Open(SmallWindow(), &error)) GTEST_SKIP() << "no display: " << error;
    Scene scene;
    GameObject* root = scene.CreateRoot("Canvas");
    root->AddComponent<Canvas>();
    auto* recorder = root->AddComponent<Recorder>();
    Runtime runtime(scene);
    // All cases share one window and one runtime, so Run must be able to start again after it has
    // returned.
    for (const KeyCase& c : cases) {
        recorder->seen.clear();
        int frames = 0;
        platform.Run(runtime, [&] {
            // The key goes in on the second call and the fourth call returns false, so the loop
            // still has frames in which to deliver it.
            if (++frames == 2) PushKey(c.Scancode, c.Modifiers, c.Repeat);
            return frames < 4;
        });
        std::vector<std::string> expected;
        // An empty Seen leaves the expected list empty, so a key that leaks through to the game
        // fails the case just as a missing one does.
        if (*c.Seen) expected.push_back(c.Seen);
        EXPECT_EQ(recorder->seen, expected) << SDL_GetScancodeName(c.Scancode) << " mod " << c.Modifiers;
    }
}

TEST(WindowBackendTest, RendererChoicesByName) {
    const std::pair<const char*, RendererChoice> cases[] = {
        {"software", RendererChoice::Software}, {"accelerated", RendererChoice::Accelerated},
        {"automatic", RendererChoice::Automatic}};
    for (auto [name, expected] : cases) {
        RendererChoice choice = RendererChoice::Automatic;
        EXPECT_TRUE(SdlPlatform::ParseRendererChoice(name, choice)) << name;
        EXPECT_EQ(choice, expected) << name;
    }
    // Starts from a value other than Automatic, so that falling back to Automatic on an unknown
    // name would show.
    RendererChoice choice = RendererChoice::Software;
    EXPECT_FALSE(SdlPlatform::ParseRendererChoice("gpu", choice));
    EXPECT_EQ(choice, RendererChoice::Software) << "a wrong name changes nothing";
}

TEST(WindowBackendTest, FramesComeAtTheirPaceAndSlowerOnceTheWindowRests) {
    struct Case {
        int TargetFrameRate;
        // True when presenting already waits for the display. With no target rate there is then
        // nothing left to wait for, and the interval is 0.
        bool PresentWaits;
        uint64_t FramesUnchanged;
        double Interval;
    };
    // A target of 0 means none is set: 1/60 s, then 1/20 s from the 60th unchanged frame on.
    // Without a waiting present, a target of 120 is held to 1/60 s; with one it gets its 1/120 s.
    // Resting never speeds a window up: a target of 10 keeps its 1/10 s, although the resting pace
    // would be 1/20 s.
    const Case cases[] = {
        {0, false, 0, 1.0 / 60},   {0, false, 59, 1.0 / 60}, {0, false, 60, 1.0 / 20}, {0, false, 6000, 1.0 / 20},
        {30, false, 0, 1.0 / 30},  {120, false, 0, 1.0 / 60}, {10, false, 60, 1.0 / 10}, {0, true, 0, 0},
        {120, true, 0, 1.0 / 120},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SdlPlatform::FrameInterval(c.TargetFrameRate, c.PresentWaits, c.FramesUnchanged), c.Interval)
            << "target " << c.TargetFrameRate << ", present waits " << c.PresentWaits << ", " << c.FramesUnchanged
            << " frames unchanged";
}

// At rest, a game that says when its next thing is due is woken then (input wakes it sooner),
// at most LongestRestSeconds later; one that says nothing keeps the resting pace.
TEST(WindowBackendTest, ARestingWindowSleepsUntilTheGamesNextThingIsDue) {
    // Infinity is how a game says that nothing is due at all, while 0 means that it says nothing
    // about it.
    constexpr double never = std::numeric_limits<double>::infinity();
    struct Case {
        uint64_t FramesUnchanged;
        double SecondsUntilDue;
        double Interval;
    };
    // After 59 unchanged frames the window is not yet at rest, so the due time is ignored and the
    // interval is 1/60 s. At rest, 0.4 s is slept in full, 0.01 s is raised to one frame of 1/60
    // s, and 2.5 s is cut to LongestRestSeconds.
    const Case cases[] = {
        {60, never, SdlPlatform::LongestRestSeconds}, {60, 0.4, 0.4},         {60, 0.01, 1.0 / 60},
        {60, 0, 1.0 / 20},                           {59, never, 1.0 / 60}, {6000, 2.5, SdlPlatform::LongestRestSeconds},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SdlPlatform::FrameInterval(0, false, c.FramesUnchanged, c.SecondsUntilDue), c.Interval)
            << c.FramesUnchanged << " frames unchanged, due in " << c.SecondsUntilDue << " s";
}

// A frame after a planned rest is given all of its time, so the story clock and Time keep up;
// only the part of a stall beyond the plan is cut, to a third of a second.
TEST(WindowBackendTest, AFrameIsGivenItsRestButNotAStall) {
    // The most a frame can be given is Planned + 1/3 s. With 5.0 measured and 1.0 planned that is
    // 1.333 s; with 0.5 measured after 1/60 planned it is 0.35 s. Being 0.004 s late is well
    // inside the margin and passes whole, and a clock that went backwards gives 0, never a
    // negative step.
    const struct {
        double Measured, Planned, Given;
    } cases[] = {{1.0, 1.0, 1.0}, {1.004, 1.0, 1.004}, {5.0, 1.0, 1.0 + 1.0 / 3}, {0.5, 1.0 / 60, 1.0 / 60 + 1.0 / 3},
                 {0.02, 1.0 / 60, 0.02}, {-0.1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(SdlPlatform::FrameSeconds(c.Measured, c.Planned), c.Given)
            << c.Measured << " s measured after a planned wait of " << c.Planned << " s";
}

TEST(WindowBackendTest, OpenGlOnTheCpuIsToldFromARealGpu) {
    // The radeonsi row has LLVM in its name too, so that word alone cannot mark a rasteriser on
    // the CPU. An empty name counts as not being one.
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},  {"softpipe", true},
        {"Mesa X11 swrast", true},                   {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false}, {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6)", false}, {"", false},
    };
    for (auto [name, onCpu] : cases) EXPECT_EQ(SdlPlatform::IsCpuRasteriserName(name), onCpu) << name;
}

TEST(WindowBackendTest, TheWindowIsNeverSmallerThanItsMinimum) {
    SdlPlatform platform;
    WindowOptions options = SmallWindow(); // 320 x 480, narrower than the minimum of 360
    std::string error;
    if (!platform.Open(options, &error)) GTEST_SKIP() << "no display: " << error;
    // Only the width is raised, from 320 to 360. The height of 480 comes through as asked.
    EXPECT_EQ(platform.Placement().Width, options.MinimumWidth);
    EXPECT_EQ(platform.Placement().Height, 480);
}

TEST(WindowBackendTest, TheSoftwareRendererIsUsedWhenAskedFor) {
    SdlPlatform platform;
    WindowOptions options = SmallWindow();
    options.Renderer = RendererChoice::Software;
    std::string error;
    if (!platform.Open(options, &error)) GTEST_SKIP() << "no display: " << error;
    EXPECT_FALSE(platform.isAccelerated());
    EXPECT_FALSE(platform.hasVsync());
}

TEST(WindowBackendTest, TheWindowOpensAtItsRememberedPlaceUnlessThatIsOffEveryDisplay) {
    struct Case {
        int X, Y;
        bool Kept;
    };
    // In the last case Y is fine, but a window 400 wide at X = -5000 ends at -4600, so one bad
    // coordinate is enough to drop the place.
    const Case cases[] = {{10, 20, true}, {90000, 90000, false}, {-5000, 30, false}};
    for (const Case& c : cases) {
        // The place is taken from the options when the window opens, so each case needs a platform
        // of its own, closed at the end of its turn.
        SdlPlatform platform;
        WindowOptions options = SmallWindow();
        // 400 is above the minimum width, so the size can be compared exactly.
        options.Placement.Width = 400;
        options.Placement.Height = 500;
        options.Placement.HasPosition = true;
        options.Placement.X = c.X;
        options.Placement.Y = c.Y;
        std::string error;
        if (!platform.Open(options, &error)) GTEST_SKIP() << "no display: " << error;
        WindowPlacement now = platform.Placement();
        EXPECT_EQ(now.Width, 400);
        EXPECT_EQ(now.Height, 500);
        if (c.Kept) {
            EXPECT_EQ(now.X, c.X);
            EXPECT_EQ(now.Y, c.Y);
        } else {
            // Where the centre lies depends on the display, so the test can only say that the bad
            // X was not used.
            EXPECT_NE(now.X, c.X) << "centred instead of " << c.X << "," << c.Y;
        }
        EXPECT_FALSE(now.Fullscreen);
    }
}

TEST(WindowBackendTest, IdleWindowRunsFramesButDrawsOnlyWhatChanged) {
    SdlPlatform platform;
    std::string error;
    if (!platform.Open(SmallWindow(), &error)) GTEST_SKIP() << "no display: " << error;

    Scene scene;
    GameObject* root = scene.CreateRoot("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto* recorder = root->AddComponent<Recorder>();
    auto* image = root->AddComponent<Image>();
    Runtime runtime(scene);

    int frames = 0;
    platform.Run(runtime, [&] {
        // The callback returns true 20 times and false on the 21st call, which makes 20 frames.
        // The colour changes once, on the 12th.
        if (++frames == 12) image->SetColor(Color(0, 1, 0)); // one visible change
        return frames <= 20;
    });
    EXPECT_EQ(platform.runFrames(), 20u);
    EXPECT_EQ(recorder->updates, 20) << "behaviours and the clock run every frame";
    EXPECT_EQ(platform.presentedFrames(), 2u) << "the first frame and the one that changed";
    // Each frame is either presented or skipped: 20 - 2 = 18.
    EXPECT_EQ(platform.renderer()->skippedFrames(), 18u);
}

// The software window draws a small change in part and presents only that part; its
// framebuffer then holds the pixels of the frame drawn whole.
TEST(WindowBackendTest, TheSoftwareWindowDrawsOnlyWhatChangedAndShowsTheWholeFrame) {
    SdlPlatform platform;
    WindowOptions options = SmallWindow();
    options.Renderer = RendererChoice::Software;
    std::string error;
    if (!platform.Open(options, &error)) GTEST_SKIP() << "no display: " << error;
    // The checks on damage further down mean nothing unless this renderer redraws in parts, so the
    // test stops here otherwise.
    ASSERT_TRUE(platform.renderer()->redrawsDamage());

    Scene scene;
    GameObject* root = scene.CreateRoot("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->referenceResolution = {320, 480};
    // With anchors and pivot at (0, 0), the position is the box's lower left corner measured from
    // that of the canvas. AddChild takes ownership of the object, and the pointer it returns is
    // what the test moves later.
    auto addBox = [&](float x, float y, Color color) {
        auto object = std::make_unique<GameObject>("Box");
        auto* rt = object->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetAnchoredPosition({x, y});
        rt->SetSizeDelta({40, 30});
        object->AddComponent<Image>()->SetColor(color);
        return root->AddChild(std::move(object));
    };
    addBox(20, 20, Color(0, 0, 1));
    // Half transparent on purpose: if a partial draw did not first clear what lay under the box,
    // the colour would blend twice and the pixels would differ.
    GameObject* mover = addBox(100, 200, Color(1, 0.5f, 0, 0.5f));
    Runtime runtime(scene);
    int frames = 0;
    platform.Run(runtime, [&] {
        // The box moves by 10 and 5, less than its size of 40 x 30, so the old and new places
        // overlap and both have to be redrawn. Frame 5 changes nothing, so drewPart and damage
        // still tell of the draw in frame 4.
        if (++frames == 4) mover->rectTransform()->SetAnchoredPosition({110, 205});
        return frames <= 5;
    });
    ASSERT_EQ(platform.presentedFrames(), 2u) << "the first frame and the one that moved the box";
    EXPECT_TRUE(platform.renderer()->drewPart());
    int64_t damaged = 0;
    for (const SDL_Rect& r : platform.renderer()->damage()) damaged += static_cast<int64_t>(r.w) * r.h;
    int w = 0, h = 0;
    // The size is asked for, not taken as 320 x 480, because the window is widened to its minimum.
    SDL_GetRendererOutputSize(platform.renderer()->sdlRenderer(), &w, &h);
    // Old and new place together span 50 x 35 = 1750 canvas units, about 1% of 320 x 480, so a
    // tenth leaves room for scaling and rounding but not for a full redraw.
    EXPECT_LT(damaged, static_cast<int64_t>(w) * h / 10);

    // Draws the same scene in one go, as the picture that the partly redrawn window has to match.
    OffscreenTarget whole;
    ASSERT_TRUE(whole.Create(w, h, &error)) << error;
    whole.Draw(scene, Color::Black());
    // Converting fixes the pixel layout whatever the window uses. The copy belongs to the test and
    // is freed below, while the window's own surface belongs to SDL and must not be.
    SDL_Surface* shown = SDL_ConvertSurfaceFormat(SDL_GetWindowSurface(platform.window()), SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_TRUE(shown);
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // pitch is in bytes and may exceed w * 4, so the row is found on a byte pointer before
            // the cast to whole pixels.
            uint32_t argb = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown->pixels) + y * shown->pitch)[x];
            Color32 expected = whole.PixelAt(x, y);
            // Adds 1 for a pixel with any colour channel off. Alpha is left out, as it does not
            // show on screen. Opaque blue, 0xFF0000FF, reads as red 0, green 0, blue 255.
            differing += (argb >> 16 & 0xFF) != expected.r || (argb >> 8 & 0xFF) != expected.g || (argb & 0xFF) != expected.b;
        }
    SDL_FreeSurface(shown);
    EXPECT_EQ(differing, 0);
}

TEST(WindowBackendTest, StopSignalEndsTheLoopAsClosingDoesWithItsStatus) {
    SdlPlatform platform;
    std::string error;
    if (!platform.Open(SmallWindow(), &error)) GTEST_SKIP() << "no display: " << error;
    // Has to come before the raise below, since SIGTERM by default ends the whole test process.
    StopSignals::Install();

    Scene scene;
    GameObject* root = scene.CreateRoot("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto* recorder = root->AddComponent<Recorder>();
    Runtime runtime(scene);
    int frames = 0;
    int result = platform.Run(runtime, [&] {
        // raise returns only after the handler has run, so the stop is already known when this
        // third call returns true.
        if (++frames == 3) std::raise(SIGTERM);
        return frames < 10;
    });
    // Signal handling belongs to the whole process, so it is put back before later tests run loops
    // of their own.
    StopSignals::ResetForTesting();
    // 128 + 15, the status a shell reports for a process ended by SIGTERM.
    EXPECT_EQ(result, 143);
    EXPECT_EQ(frames, 3) << "the loop stops before the next frame";
    EXPECT_EQ(recorder->focusLosses, 1) << "the app loses focus (and the game saves) before it closes";
}

TEST(WindowBackendTest, LanguageCodesMapToEnglishNames) {
    // Only the part before "_" or "-" counts, in either case: "ru-RU" and "RU" both give Russian.
    // An unknown or empty code gives "Unknown", not an error.
    const std::pair<const char*, const char*> cases[] = {
        {"en", "English"}, {"en_GB", "English"}, {"ru-RU", "Russian"}, {"RU", "Russian"}, {"de", "German"},
        {"pt_BR", "Portuguese"}, {"uk", "Ukrainian"}, {"zh-Hans", "Chinese"}, {"xx", "Unknown"}, {"", "Unknown"},
    };
    for (auto [code, name] : cases) EXPECT_EQ(SdlPlatform::LanguageNameForCode(code), name) << code;
}

} // namespace
} // namespace engine
