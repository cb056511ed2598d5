#pragma once
// What the headless runner needs from the app it drives. The app (which knows the game) builds
// the scene, answers game-level questions (which object a scene field names, which button
// answers a choice) and writes the state dump and screenshots.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class GameObject;
class Runtime;

class ScenarioHost {
public:
    virtual ~ScenarioHost() = default;
    virtual Runtime& runtime() = 0;
    // Ends the run as a user would (the app loses focus, then closes) and starts it again on
    // the same data folder. Returns an error message, or the empty text.
    virtual std::string Restart() = 0;
    // An object named by something other than a scene path (a controller's field, say).
    virtual GameObject* FindNamedObject(const std::string& name) { (void)name; return nullptr; }
    // The button that gives answer `which` (1 or 2) of the newest unanswered choice, or of the
    // choice at feed `index`. Null with `error` set when there is none.
    virtual GameObject* AnswerButton(int which, std::optional<int> index, std::string& error) {
        (void)which; (void)index;
        error = "this scene has no choices";
        return nullptr;
    }
    // How many times the app has taken in its watched files again (a live reload), and a wait,
    // between frames, until a reload is ready for the next frame to take in (false after
    // `timeout`, or when the app watches nothing).
    virtual int ReloadCount() { return 0; }
    virtual bool WaitForReload(std::chrono::milliseconds timeout) { (void)timeout; return false; }
    // The observable state as JSON text.
    virtual std::string DumpJson() = 0;
    // Draws the current state and saves it; returns an error message or the empty text.
    virtual std::string SaveScreenshot(const std::filesystem::path& file) = 0;
};

} // namespace engine
