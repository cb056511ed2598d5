#pragma once
// Runs a scenario against an app without a window, frame by frame with a fixed step (1/60 s
// unless `dt` changes it), so every run gives the same result. Each input command (tap, click,
// answer, wheel, resize, focus, back) runs one frame that carries it; drag runs a press, ten
// moves and a release, one frame each. `reload` waits in real time, not in frames, for the app
// to have a changed watched file ready, then runs the one frame that takes it in. Returns the
// exit status: 0, 1 when a file cannot be written, 2 for a bad script or a command that cannot
// be carried out (message on `errors`), 128 + the signal when SIGTERM or SIGINT stopped it (see
// StopSignals) between two frames.
#include <cstdio>
#include <string>

#include "engine/platform/FrameEvents.h"
#include "engine/platform/ScenarioScript.h"

namespace engine {

class ScenarioHost;
class FrameReport;

class ScenarioRunner {
public:
    explicit ScenarioRunner(ScenarioHost& host) : host(host) {}
    int Run(const std::string& scriptText, FILE* errors);
    float step() const { return frameStep; }
    // Every frame the runner runs adds its cost here (null: none is kept).
    void SetFrameReport(FrameReport* report) { frameReport = report; }

private:
    // Returns an error message, or the empty text.
    std::string Execute(const ScenarioCommand& c, int& exitStatus);
    void Frame(FrameEvents events = {});
    static bool IsStopping();
    static int StoppedBySignal(int signal, int line, FILE* errors);
    float PixelScale();
    Vector2 ScreenCentre();

    std::string WaitForReload(double seconds);

    ScenarioHost& host;
    float frameStep = ScenarioScript::DefaultStep;
    FrameReport* frameReport = nullptr;
    int reloadsSeen = 0; // the host's reload count at the last `reload`
    bool isFocusGainPending = false;
};

} // namespace engine
