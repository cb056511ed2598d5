/*
 * Brings the game up in a fixed order, then drives it through a window or a headless scenario.
 * Start resets the clock and input, sets up folders and services, and reads the scene with its
 * runtime; running, dumping and capturing work on that pair, so they need a Start that succeeded.
 * Errors travel as text, and an empty string means success. Many services are process-wide
 * singletons that outlive a Stop, which is why some steps clear what an earlier start left and
 * others are skipped the second time.
 */
#include "RelayApp.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "DataFolder.h"
#include "GameBridge.h"
#include "ProgramFolders.h"
#include "WindowStateFile.h"
#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/localization/Localization.h"
#include "engine/io/FileIO.h"
#include "engine/platform/Runtime.h"
#include "engine/platform/ScenarioRunner.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/FrameReport.h"
#include "engine/render/PictureCache.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/ObjectTreeDump.h"
#include "engine/scene/SceneLoader.h"
#include "engine/text/TextSystem.h"
#include "engine/ui/Canvas.h"

namespace relay {

namespace {
// Opaque black behind every offscreen drawing here, so frame reports, captures and screenshots
// share one background.
constexpr engine::Color ClearColour{0, 0, 0, 1};

// A text setting of assets/config.json, or the fallback when the file or the setting is missing.
std::string ConfigText(const std::filesystem::path& assets, const char* key, const char* fallback) {
    auto text = engine::ReadTextFile(assets / "config.json");
    if (!text) return fallback;
    // With exceptions turned off, malformed JSON becomes a discarded value. That is not an object,
    // so it falls through to the fallback just as a missing key or a non-string value does.
    auto config = nlohmann::json::parse(*text, nullptr, false);
    if (config.is_object() && config.contains(key) && config[key].is_string()) return config[key].get<std::string>();
    return fallback;
}
} // namespace

// Only stores the options; folders, services and the scene wait for Start, which can return an
// error text.
RelayApp::RelayApp(AppOptions options) : options(std::move(options)) {}

// Stop returns at once when the app was never started or Finish has already stopped it, so the
// scene is not taken down twice.
RelayApp::~RelayApp() { Stop(); }

// Fills `assets`, `data` and `terms` and points the services at them. The two folders are settled
// first because the calls after them take their paths; the first error ends the setup.
std::string RelayApp::ConfigureServices() {
    assets = options.Assets.empty() ? DefaultAssetFolder() : std::filesystem::path(options.Assets);
    if (!std::filesystem::is_directory(assets)) return "no asset folder at " + assets.string() + " (use --assets DIR)";
    if (std::string error = ChooseData(); !error.empty()) return error;
    std::error_code ec;
    // The error code is not read: a folder that already exists is fine, and a failed creation
    // shows in the directory check that follows.
    std::filesystem::create_directories(data, ec);
    if (!std::filesystem::is_directory(data)) return "cannot use the data folder " + data.string();

    engine::Resources::SetAssetsFolder(assets);
    // Overrides are process-wide, so those of an earlier start are dropped before the story option
    // sets its own.
    engine::Resources::ClearOverrides();
    if (!options.Story.empty()) engine::Resources::Override("data", options.Story);
    engine::PictureCache::Instance().SetAssetsFolder(assets);
    engine::AudioSystem::Instance().SetAssetsFolder(assets);

    std::string language = options.Language.empty() ? engine::SdlPlatform::SystemLanguageName() : options.Language;
    engine::Application::Configure(data.string(), language,
                                   ConfigText(assets, "packageIdentifier", "org.relaystory.relay"));

    engine::Localization::ResetInstance();
    auto& localization = engine::Localization::Instance();
    // Kept in a member because ReadScene hands the same path to the game as the table to watch.
    terms = options.Terms.empty() ? assets / "localization" / "terms.csv" : std::filesystem::path(options.Terms);
    // The stored language first: the script's steps are timed in it as the table comes in.
    localization.SetDataFolder(data);
    if (std::string error = LoadTermsAndStory(terms, engine::Resources::PathOf("data")); !error.empty()) return error;

    std::string fontError;
    // The text system survives a restart, so a font that is already loaded is not loaded again.
    if (!engine::TextSystem::Instance().HasFont() &&
        !engine::TextSystem::Instance().LoadDefaultFont(assets, &fontError))
        return fontError;

    return {};
}

// A folder given in the options is taken as it stands and the environment is not consulted.
// Otherwise the folder is chosen under the data home, and a note about that choice goes to stderr
// without stopping the start.
std::string RelayApp::ChooseData() {
    if (!options.DataDir.empty()) {
        data = options.DataDir;
        return {};
    }
    std::filesystem::path home = DataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (home.empty()) return "no data folder: neither XDG_DATA_HOME nor HOME is set (use --data-dir DIR)";
    DataFolderChoice choice = ChooseDataFolder(home);
    if (!choice.Note.empty()) std::fprintf(stderr, "relay: %s\n", choice.Note.c_str());
    data = choice.Folder;
    return {};
}

// Registers the component types and hands over the game's settings before the scene file is
// loaded, since loading relies on both being in place.
std::string RelayApp::ReadScene() {
    engine::RegisterEngineComponents();
    RegisterGameComponents();
    // Without the watch option an empty path is passed, which leaves live reload off.
    ConfigureGame(options.StartAt, ConfigText(assets, "storeAddress", "https://play.google.com"),
                  options.Watch ? terms : std::filesystem::path());
    std::filesystem::path file = options.Scene.empty() ? assets / "scene" / "main.json" : std::filesystem::path(options.Scene);
    // The demo scene stands in only when no scene was named and main.json is absent. A named file
    // that is missing goes to the loader, whose error is returned.
    if (options.Scene.empty() && !std::filesystem::exists(file)) file = assets / "scene" / "demo.json";
    activeScene = std::make_unique<engine::Scene>();
    if (auto error = engine::LoadSceneFile(*activeScene, file)) return *error;
    // The runtime is built on a reference to the scene, so the scene must outlive it; Stop resets
    // the two in that order.
    frameRuntime = std::make_unique<engine::Runtime>(*activeScene);
    frameRuntime->SetScreenSize(options.Width, options.Height);
    return {};
}

std::string RelayApp::Start() {
    engine::Time::Reset();
    engine::Input::Reset();
    if (std::string error = ConfigureServices(); !error.empty()) return error;
    if (std::string error = ReadScene(); !error.empty()) return error;
    // Set only after both steps succeed. Stop uses frameRuntime without a null check, and after a
    // failed first start there may be no runtime.
    started = true;
    return {};
}

void RelayApp::Stop() {
    if (!started) return;
    started = false;
    // Focus loss is announced while the runtime and scene still exist. The save error is read
    // after it, so a save made on losing focus counts, and before the game's process-wide state is
    // reset.
    frameRuntime->NotifyFocus(false);
    lastSaveError = GameLastSaveError();
    frameRuntime.reset();
    activeScene.reset();
    ResetGameStatics();
}

std::string RelayApp::LoadError() const { return GameLoadError(); }

// Stop comes first because it fills lastSaveError. If the app was stopped earlier, the error kept
// from that stop is used.
int RelayApp::Finish(int status, FILE* errors) {
    Stop();
    if (lastSaveError.empty()) return status;
    std::fprintf(errors, "relay: the last save failed, progress since the last good save is not kept: %s\n",
                 lastSaveError.c_str());
    // A status of 0 becomes 1, while an earlier failure such as 2 is passed on unchanged.
    return status == 0 ? 1 : status;
}

std::string RelayApp::RunFirstFrame(float deltaSeconds) {
    frameRuntime->RunFrame(deltaSeconds, {});
    return LoadError();
}

// Runs Stop and Start in the same process with unchanged options. If Start fails, the app stays
// stopped and the caller gets the error text.
std::string RelayApp::Restart() {
    Stop();
    return Start();
}

// Creates the offscreen target, plays the first frame and then hands over to the scenario runner.
// A target that cannot be made or a story that cannot load gives 1; otherwise the runner's status
// decides.
int RelayApp::RunHeadless(const std::string& scenarioText, FILE* errors) {
    std::string error;
    if (!offscreen.Create(options.Width, options.Height, &error)) {
        std::fprintf(errors, "relay: %s\n", error.c_str());
        return 1;
    }
    engine::ScenarioRunner runner(*this);
    // With a frame report every frame is drawn and no frame waits for a picture being decoded,
    // as in the window (the first one too), so that the report shows the frames a player would get.
    if (!options.FrameReport.empty()) {
        // The picture cache is process-wide, so this setting has to be put back on every way out
        // of the run.
        engine::PictureCache::Instance().SetWaitsForPending(false);
        frameRuntime->SetDrawCallback([this](engine::Scene& scene) { offscreen.Draw(scene, ClearColour); });
    }
    // The first frame runs the game's start routine; a story that cannot load ends the run.
    if (std::string loadError = RunFirstFrame(runner.step()); !loadError.empty()) {
        std::fprintf(errors, "relay: %s\n", loadError.c_str());
        // This exit bypasses RunWithFrameReport, which otherwise restores these two settings.
        // Without a frame report the callback was never set, and clearing it changes nothing.
        frameRuntime->SetDrawCallback({});
        engine::PictureCache::Instance().SetWaitsForPending(true);
        return 1;
    }
    if (options.FrameReport.empty()) return runner.Run(scenarioText, errors);
    return RunWithFrameReport(runner, scenarioText, errors);
}

// The report lives on this stack frame while the runner holds a pointer to it, so the runner must
// not run again after this returns. A report that cannot be written turns status 0 into 1 but
// leaves an earlier failure as it is.
int RelayApp::RunWithFrameReport(engine::ScenarioRunner& runner, const std::string& scenarioText, FILE* errors) {
    engine::FrameReport report;
    runner.SetFrameReport(&report);
    int status = runner.Run(scenarioText, errors);
    frameRuntime->SetDrawCallback({});
    engine::PictureCache::Instance().SetWaitsForPending(true);
    std::string error;
    if (!report.Write(options.FrameReport, &error)) {
        std::fprintf(errors, "relay: frame report: %s\n", error.c_str());
        return status == 0 ? 1 : status;
    }
    return status;
}

engine::WindowOptions RelayApp::WindowOptionsForRun(const WindowStateFile& state) const {
    engine::WindowOptions window;
    std::string stateError;
    // A damaged state file costs only the remembered placement: the defaults stay and the reason
    // goes to stderr.
    if (auto remembered = state.Read(&stateError)) window.Placement = *remembered;
    if (!stateError.empty()) std::fprintf(stderr, "relay: %s\n", stateError.c_str());
    if (options.HasSize) {
        // The placement is cleared as a whole, so a given size also drops the remembered position
        // and the maximized or fullscreen state.
        window.Placement = {};
        window.Placement.Width = options.Width;
        window.Placement.Height = options.Height;
    }
    engine::SdlPlatform::ParseRendererChoice(options.Renderer, window.Renderer);
    window.Icon = engine::PictureCache::Instance().Get("art/icon.png");
    return window;
}

int RelayApp::RunWindow() {
    engine::SdlPlatform platform;
    WindowStateFile state(data);
    engine::WindowOptions window = WindowOptionsForRun(state);
    std::string error;
    if (!platform.Open(window, &error)) {
        std::fprintf(stderr, "relay: %s\nrelay: with no display, run it headless: relay --headless --scenario FILE\n",
                     error.c_str());
        return 1;
    }
    // The notice is labelled with where the placement came from: the size option, or the state
    // file.
    if (!platform.PlacementNotice().empty())
        std::fprintf(stderr, "relay: %s: %s\n", options.HasSize ? "--size" : state.path().c_str(),
                     platform.PlacementNotice().c_str());
    // A picture still being decoded is drawn once it is ready rather than waited for, and a save
    // is written while the frames go on.
    engine::PictureCache::Instance().SetWaitsForPending(false);
    SetGameSavesInBackground(true);
    // The sound device closes while nothing is heard, so a quiet window's audio thread sleeps.
    engine::AudioSystem::Instance().SetRestsWhenQuiet(true);
    // bench/idle_window.sh measures the idle window against one that draws every frame.
    if (std::getenv("RELAY_DRAW_EVERY_FRAME")) platform.SetDrawsEveryFrame(true);
    // bench/arriving_window.sh measures drawing only what changed against whole frames.
    if (std::getenv("RELAY_REDRAW_WHOLE_FRAME")) platform.SetRedrawsWholeFrame(true);
    // The check passed in prints the load error, if there is one, and tells the platform by its
    // result whether the story loaded.
    int status = platform.Run(*frameRuntime, [this] {
        std::string loadError = LoadError();
        if (!loadError.empty()) std::fprintf(stderr, "relay: %s\n", loadError.c_str());
        return loadError.empty();
    });
    // The placement is written even when the story failed to load. A failed write is reported but
    // does not change the exit status.
    if (std::string writeError = state.Write(platform.Placement()); !writeError.empty())
        std::fprintf(stderr, "relay: window size not kept: %s\n", writeError.c_str());
    // The load error is asked for again, so a story that failed gives 1 whatever status the
    // platform returned.
    return LoadError().empty() ? status : 1;
}

engine::GameObject* RelayApp::FindNamedObject(const std::string& name) { return GameSceneField(name); }

int RelayApp::ReloadCount() { return GameReloadCount(); }

bool RelayApp::WaitForReload(std::chrono::milliseconds timeout) { return GameWaitForReload(timeout); }

engine::GameObject* RelayApp::AnswerButton(int which, std::optional<int> index, std::string& error) {
    return GameAnswerButton(which, index, error);
}

std::string RelayApp::DumpJson() {
    engine::ObjectTreeDump dump;
    nlohmann::json frame = {{"frame", engine::Time::frameCount()}, {"time", engine::Time::timeAsDouble()}};
    // By default the JSON library throws on text that is not valid UTF-8. The replace handler
    // writes U+FFFD instead, so an odd event name or URL cannot break off the dump.
    dump.AddEntry("frame", frame.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    nlohmann::json events = nlohmann::json::array();
    for (const auto& e : engine::Analytics::RecordedEvents()) events.push_back({{"event", std::string(engine::AnalyticsEventKindName(e.Kind))}, {"name", e.Name}});
    dump.AddEntry("analytics", events.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    nlohmann::json app = {{"openedURLs", engine::Application::OpenedURLs()},
                          {"movedToBack", engine::Application::MoveToBackCount()},
                          {"language", engine::Localization::Instance().CurrentLanguage()}};
    dump.AddEntry("application", app.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    AddGameDump(dump);
    return dump.Write(*activeScene);
}

engine::Bitmap RelayApp::CaptureScreen() {
    if (engine::Canvas* canvas = frameRuntime->mainCanvas()) {
        // The cast drops any fraction, so 1279.9 becomes 1279. The target is resized only when a
        // side differs, and a failed resize gives a default bitmap.
        int w = static_cast<int>(canvas->screenPixels().x), h = static_cast<int>(canvas->screenPixels().y);
        if ((w != offscreen.width() || h != offscreen.height()) && !offscreen.Resize(w, h)) return {};
    }
    offscreen.Draw(*activeScene, ClearColour);
    return offscreen.ReadPixels();
}

// Takes the same steps as CaptureScreen but returns the reason for a failure. It redraws the scene
// without running a frame, so taking a screenshot does not advance the game.
std::string RelayApp::SaveScreenshot(const std::filesystem::path& file) {
    std::string error;
    // The screen may have been resized since the target was made.
    if (engine::Canvas* canvas = frameRuntime->mainCanvas()) {
        int w = static_cast<int>(canvas->screenPixels().x), h = static_cast<int>(canvas->screenPixels().y);
        if ((w != offscreen.width() || h != offscreen.height()) && !offscreen.Resize(w, h, &error)) return error;
    }
    offscreen.Draw(*activeScene, ClearColour);
    if (!offscreen.SavePng(file.string(), &error)) return error;
    return {};
}

} // namespace relay
