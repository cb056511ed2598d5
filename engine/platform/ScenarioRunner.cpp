/*
 * Turns a parsed script into frames: Run takes the commands in order, Execute builds the events of
 * each one, and Frame passes them to the host's runtime with the current step. The step, the
 * reload count last seen and the pending focus gain carry over from one command to the next, so
 * the order of the script matters. The first error ends the run, and a stop signal takes
 * precedence over it.
 */
#include "engine/platform/ScenarioRunner.h"

#include "engine/platform/FrameReport.h"

#include <chrono>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"
#include "engine/platform/ScenarioHost.h"
#include "engine/platform/StopSignals.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

int ScenarioRunner::Run(const std::string& scriptText, FILE* errors) {
    ScenarioParseResult parsed = ScenarioScript::Parse(scriptText);
    // The whole script is parsed before the first command runs, so a mistake on the last line
    // stops the run before it has touched the app.
    if (!parsed.Error.empty()) {
        std::fprintf(errors, "%s\n", parsed.Error.c_str());
        return 2;
    }
    for (const auto& c : parsed.Commands) {
        if (int signal = StopSignals::Received()) return StoppedBySignal(signal, c.Line, errors);
        // Failures count as 2 unless Execute lowers the status to 1, as it does when a restart, a
        // screenshot or a dump fails.
        int status = 2;
        std::string error = Execute(c, status);
        // A command cut short by a stop signal (a `reload` given up, say) ends as the signal asks.
        if (int signal = StopSignals::Received()) return StoppedBySignal(signal, c.Line, errors);
        if (!error.empty()) {
            std::fprintf(errors, "%s\n", ScenarioScript::ErrorAt(c.Line, error).c_str());
            return status;
        }
    }
    return 0;
}

// The host ends the run as closing the app does (the game saves as it loses focus).
int ScenarioRunner::StoppedBySignal(int signal, int line, FILE* errors) {
    std::fprintf(errors, "%s\n", ScenarioScript::ErrorAt(line, std::string("stopped by ") + StopSignals::Name(signal)).c_str());
    return StopSignals::ExitStatus(signal);
}

// Long commands stop between frames when a stop signal comes.
bool ScenarioRunner::IsStopping() { return StopSignals::Received() != 0; }

void ScenarioRunner::Frame(FrameEvents events) {
    // A started app's window gains the focus in its first frame; so does a restarted one.
    if (isFocusGainPending) events.FocusChanges.insert(events.FocusChanges.begin(), true);
    // Cleared once used, so one restart gives one focus gain. It goes in front of the command's
    // own changes: `focus lost` right after `restart` sends gained, then lost.
    isFocusGainPending = false;
    host.runtime().RunFrame(frameStep, std::move(events));
    if (frameReport) frameReport->Add(host.runtime().lastFrameCost());
}

// Pixels per layout unit, read afresh for each pointer event because a resize can change it.
// Without a canvas the two units are the same.
float ScenarioRunner::PixelScale() {
    Canvas* canvas = host.runtime().mainCanvas();
    return canvas ? canvas->scaleFactor() : 1;
}

// The centre in layout units, not pixels: half the size of the canvas's rectangle, or the origin
// when there is no canvas to measure.
Vector2 ScenarioRunner::ScreenCentre() {
    Canvas* canvas = host.runtime().mainCanvas();
    if (!canvas || !canvas->rectTransform()) return {};
    Rect r = canvas->rectTransform()->rect();
    return {r.width / 2, r.height / 2};
}

namespace {
std::string FormatSeconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}
} // namespace

// A reload taken in by the frames since the last `reload` counts; otherwise one is waited for.
std::string ScenarioRunner::WaitForReload(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Any difference in the count is enough, and several reloads satisfy one command: with 2 seen
    // and the count at 4, this returns without waiting and remembers 4. A frame that does not
    // raise the count leads to another wait, on the time that remains.
    while (host.ReloadCount() == reloadsSeen) {
        // The cast drops fractions, so less than a millisecond left counts as time run out.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !host.WaitForReload(left))
            return "no change of the watched files was read within " + FormatSeconds(seconds) + " s (is --watch on?)";
        Frame();
    }
    reloadsSeen = host.ReloadCount();
    return {};
}

// Arguments are used without checks because Parse has already validated their number, form and
// range. A name that has no branch here falls through and counts as success, so a new command
// needs a branch as well as its entries in the parser.
std::string ScenarioRunner::Execute(const ScenarioCommand& c, int& exitStatus) {
    const std::string& n = c.Name;
    auto pointerAt = [this](PointerInput::Kind kind, Vector2 layout, float wheel = 0) {
        PointerInput p;
        p.kind = kind;
        // Scripts speak in layout units but the runtime expects pixels and divides by the same
        // scale. At a scale of 2, `tap 100 200` is sent as (200, 400) and routed as (100, 200).
        p.screenPosition = layout * PixelScale();
        p.wheel = wheel;
        return p;
    };
    if (n == "frames") {
        for (int i = 0; i < c.IntArg(0) && !IsStopping(); ++i) Frame();
    } else if (n == "seconds") {
        // The stored default step is slightly above 1/60, so one second divided by it falls just
        // short of 60; FramesFor rounds to the nearest whole number and gives 60 frames, where
        // cutting off the fraction would give 59.
        long long frames = ScenarioScript::FramesFor(c.NumberArg(0), frameStep);
        for (long long i = 0; i < frames && !IsStopping(); ++i) Frame();
    } else if (n == "dt") {
        frameStep = static_cast<float>(c.NumberArg(0));
    } else if (n == "tap") {
        Vector2 at{static_cast<float>(c.NumberArg(0)), static_cast<float>(c.NumberArg(1))};
        FrameEvents e;
        e.Pointer = {pointerAt(PointerInput::Kind::Down, at), pointerAt(PointerInput::Kind::Up, at)};
        Frame(std::move(e));
    } else if (n == "click" || n == "answer") {
        GameObject* target = nullptr;
        if (n == "click") {
            target = host.runtime().scene().FindPath(c.Args[0]);
            // A scene path wins over a name known only to the host.
            if (!target) target = host.FindNamedObject(c.Args[0]);
            if (!target) return "no object at '" + c.Args[0] + "'";
        } else {
            std::string error;
            std::optional<int> index;
            if (c.Args.size() == 2) index = c.IntArg(1);
            target = host.AnswerButton(c.IntArg(0), index, error);
            if (!target) return error;
        }
        FrameEvents e;
        e.Clicks.push_back(Ref<GameObject>(target));
        Frame(std::move(e));
    } else if (n == "drag") {
        Vector2 at = ScreenCentre();
        float dy = static_cast<float>(c.NumberArg(0));
        FrameEvents down;
        down.Pointer = {pointerAt(PointerInput::Kind::Down, at)};
        Frame(std::move(down));
        // Each move is measured from the starting point, so rounding does not build up: `drag 50`
        // moves to +5, +10 and so on up to +50, and the release comes at that same last point.
        for (int i = 1; i <= 10; ++i) {
            FrameEvents move;
            move.Pointer = {pointerAt(PointerInput::Kind::Move, {at.x, at.y + dy * static_cast<float>(i) / 10})};
            Frame(std::move(move));
        }
        FrameEvents up;
        up.Pointer = {pointerAt(PointerInput::Kind::Up, {at.x, at.y + dy})};
        Frame(std::move(up));
    } else if (n == "wheel") {
        FrameEvents e;
        e.Pointer = {pointerAt(PointerInput::Kind::Wheel, ScreenCentre(), static_cast<float>(c.NumberArg(0)))};
        Frame(std::move(e));
    } else if (n == "resize") {
        FrameEvents e;
        e.Resize = std::make_pair(c.IntArg(0), c.IntArg(1));
        Frame(std::move(e));
    } else if (n == "focus") {
        FrameEvents e;
        e.FocusChanges.push_back(c.Args[0] == "gained");
        Frame(std::move(e));
    } else if (n == "back") {
        FrameEvents e;
        e.KeysDown.push_back(KeyCode::Escape);
        Frame(std::move(e));
    } else if (n == "reload") {
        return WaitForReload(c.Args.empty() ? 10.0 : c.NumberArg(0));
    } else if (n == "key") {
        FrameEvents e;
        // Parse accepts only names that KeyCodeFromName knows, so the result holds a value here.
        e.KeysDown.push_back(*KeyCodeFromName(c.Args[0]));
        Frame(std::move(e));
    } else if (n == "restart") {
        if (std::string error = host.Restart(); !error.empty()) {
            exitStatus = 1;
            return "restart failed: " + error;
        }
        reloadsSeen = 0; // the app starts counting afresh
        isFocusGainPending = true;
    } else if (n == "screenshot") {
        std::string error = host.SaveScreenshot(c.Args[0]);
        if (!error.empty()) {
            exitStatus = 1;
            return error;
        }
    } else if (n == "dump") {
        std::string json = host.DumpJson();
        FILE* f = std::fopen(c.Args[0].c_str(), "wb");
        bool ok = f && std::fwrite(json.data(), 1, json.size(), f) == json.size();
        // Buffered data may be written only on closing, so a full disk can show up here first.
        // fclose stands before `ok` in the condition so that the file is closed even after a
        // failed write.
        if (f) ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            exitStatus = 1;
            return "cannot write '" + c.Args[0] + "'";
        }
    }
    return {};
}

} // namespace engine
