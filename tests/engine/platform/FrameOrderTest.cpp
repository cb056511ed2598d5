// One frame runs its steps in a fixed order: platform events (focus), pointer input with button
// clicks, Start then Update, the late step, destruction, mesh rebuild, drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"
#include "engine/platform/ScenarioHost.h"
#include "engine/platform/ScenarioRunner.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace engine;

// Shared by the recorders, the listeners and the hosts below, in the order things happen. Each
// test clears it first, as it outlives the test.
std::vector<std::string> journal;

// Notes each callback by name, so that a test can compare the order of a whole frame with a list.
class Recorder final : public ComponentBase<Recorder, Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "Recorder"; }
    void Start() override { journal.push_back("Start"); }
    void Update() override { journal.push_back("Update"); }
    void LateUpdate() override { journal.push_back("LateUpdate"); }
    void OnApplicationFocus(bool focus) override { journal.push_back(focus ? "FocusGained" : "FocusLost"); }
    void OnDestroy() override { journal.push_back("OnDestroy"); }
};

class RecordingGraphic final : public ComponentBase<RecordingGraphic, Graphic> {
public:
    static constexpr const char* StaticTypeName() { return "RecordingGraphic"; }

protected:
    // Adds its entry when the mesh is built, then lets the base class fill it as usual.
    void OnPopulateMesh(VertexHelper& vh) override {
        journal.push_back("Rebuild");
        Graphic::OnPopulateMesh(vh);
    }
};

TEST(FrameOrderTest, StepsRunInTheEngineOrder) {
    journal.clear();
    Scene scene;
    auto root = std::make_unique<GameObject>("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto button = std::make_unique<GameObject>("Button");
    button->AddComponent<RectTransform>();
    button->AddComponent<RecordingGraphic>();
    auto* b = button->AddComponent<Button>();
    // A second listener, added further down, destroys the other object in the same click.
    b->onClick.AddListener([] { journal.push_back("Click"); });
    auto doomed = std::make_unique<GameObject>("Doomed");
    doomed->AddComponent<RectTransform>();
    doomed->AddComponent<Recorder>();
    // AddChild takes ownership, so the raw pointers it returns are what the test uses from here
    // on.
    GameObject* buttonObject = root->AddChild(std::move(button));
    GameObject* doomedObject = root->AddChild(std::move(doomed));
    scene.AddRoot(std::move(root));

    Runtime runtime(scene);
    runtime.SetScreenSize(1080, 1920);
    runtime.SetDrawCallback([](Scene&) { journal.push_back("Draw"); });
    // Added once the scene and the doomed object are in place, since it needs both.
    b->onClick.AddListener([&] { scene.Destroy(doomedObject); });

    FrameEvents events;
    events.FocusChanges.push_back(false);
    // The click names its target directly, so no pointer position has to hit the button.
    events.Clicks.push_back(Ref<GameObject>(buttonObject));
    runtime.RunFrame(1 / 60.0f, std::move(events));

    // The doomed recorder hears of the lost focus, then the click destroys it before Start and
    // Update are due. Its OnDestroy still waits for the destruction step, ahead of the rebuild and
    // the drawing.
    std::vector<std::string> expected{"FocusLost", "Click", "OnDestroy", "Rebuild", "Draw"};
    EXPECT_EQ(journal, expected) << "a behaviour destroyed in the input step is not updated again";

    journal.clear();
    auto late = std::make_unique<GameObject>("Late");
    late->AddComponent<RectTransform>();
    late->AddComponent<Recorder>();
    scene.Roots()[0]->AddChild(std::move(late));
    // Adding the object runs nothing by itself: Start waits for the next frame.
    EXPECT_TRUE(journal.empty());
    runtime.RunFrame(1 / 60.0f, {});
    // No "Rebuild" this time, as the button's graphic got its mesh in the first frame and has not
    // changed since.
    expected = {"Start", "Update", "LateUpdate", "Draw"};
    EXPECT_EQ(journal, expected);
}



// The headless `restart` stands for closing the app and opening it again: the app it starts
// gains the focus in its first frame, as a window's first frame does.
class RestartingHost final : public ScenarioHost {
public:
    explicit RestartingHost(Scene& scene) : frames(scene) {}
    Runtime& runtime() override { return frames; }
    std::string Restart() override {
        // Focus is taken away before the entry is written, which puts "FocusLost" ahead of
        // "Restarted". The same Runtime and scene carry on afterwards, so the recorder sees both
        // sides of the restart.
        frames.NotifyFocus(false);
        journal.push_back("Restarted");
        return {};
    }
    // The script below asks for neither a dump nor a screenshot, so fixed answers are enough.
    std::string DumpJson() override { return "{}"; }
    std::string SaveScreenshot(const std::filesystem::path&) override { return {}; }

private:
    Runtime frames;
};

TEST(FrameOrderTest, ARestartedAppGainsTheFocusInItsFirstFrame) {
    journal.clear();
    Scene scene;
    auto root = std::make_unique<GameObject>("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    root->AddComponent<Recorder>();
    scene.AddRoot(std::move(root));
    RestartingHost host(scene);
    ScenarioRunner runner(host);
    // One frame before the restart and two after it: the second of those must not announce the
    // focus again.
    ASSERT_EQ(runner.Run("frames 1\nrestart\nframes 2", stderr), 0);
    std::vector<std::string> focus;
    // Start and the update entries are left out, so the comparison covers just the focus changes
    // and the restart between them.
    for (const std::string& entry : journal)
        if (entry.starts_with("Focus") || entry == "Restarted") focus.push_back(entry);
    EXPECT_EQ(focus, (std::vector<std::string>{"FocusLost", "Restarted", "FocusGained"}));
    EXPECT_TRUE(host.runtime().hasFocus());
}

} // namespace
