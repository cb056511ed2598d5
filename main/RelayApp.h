#pragma once
// The app: sets up the services (assets, data folder, language, terms, font, analytics), reads
// the scene and drives it with a platform — the window, or the headless runner with a scenario.
// It is also the headless runner's host: it can restart itself on the same data folder and
// writes the state dump and screenshots.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Bitmap.h"

#include "AppOptions.h"
#include "engine/platform/ScenarioHost.h"
#include "engine/render/OffscreenTarget.h"

namespace engine {
class Scene;
class Runtime;
struct WindowOptions;
class ScenarioRunner;
} // namespace engine

namespace relay {

class WindowStateFile;

class RelayApp final : public engine::ScenarioHost {
public:
    explicit RelayApp(AppOptions options);
    ~RelayApp() override;

    // Sets up the services and reads the scene. Returns an error text, or the empty text.
    std::string Start();
    // Ends the run as a user would: the app loses focus, then the scene is taken down.
    void Stop();
    // Stops the app and gives the exit status of the run: `status`, or 1 when the run would
    // otherwise succeed but its last save failed (said on `errors`).
    int Finish(int status, FILE* errors = stderr);
    // Why the last save of the stopped run failed, or empty.
    const std::string& LastSaveError() const { return lastSaveError; }
    // Runs the first frame and reports a story that failed to load. Empty when all is well.
    std::string RunFirstFrame(float deltaSeconds);

    // Messages go to `errors`.
    int RunHeadless(const std::string& scenarioText, FILE* errors = stderr);
    int RunWindow();

    // The headless runner's host.
    engine::Runtime& runtime() override { return *frameRuntime; }
    std::string Restart() override;
    engine::GameObject* FindNamedObject(const std::string& name) override;
    engine::GameObject* AnswerButton(int which, std::optional<int> index, std::string& error) override;
    std::string DumpJson() override;
    int ReloadCount() override;
    bool WaitForReload(std::chrono::milliseconds timeout) override;
    std::string SaveScreenshot(const std::filesystem::path& file) override;
    // The screen as the next screenshot would show it.
    engine::Bitmap CaptureScreen();

    engine::Scene& scene() { return *activeScene; }
    const std::filesystem::path& dataFolder() const { return data; }
    const std::filesystem::path& assetsFolder() const { return assets; }

private:
    std::string ConfigureServices();
    std::string ChooseData();
    std::string ReadScene();
    std::string LoadError() const;
    engine::WindowOptions WindowOptionsForRun(const WindowStateFile& state) const;
    int RunWithFrameReport(engine::ScenarioRunner& runner, const std::string& scenarioText, FILE* errors);

    AppOptions options;
    std::filesystem::path assets;
    std::filesystem::path data;
    std::filesystem::path terms;
    std::unique_ptr<engine::Scene> activeScene;
    std::unique_ptr<engine::Runtime> frameRuntime;
    engine::OffscreenTarget offscreen;
    bool started = false;
    std::string lastSaveError;
};

} // namespace relay
