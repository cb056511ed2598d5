#pragma once
// App-wide settings and services that the platform backend provides: frame rate, screen sleep,
// touch, the data folder, the system language, opening addresses, sending the app to the back.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class SleepTimeout { SystemSetting = -2, NeverSleep = -1 };

class Application {
public:
    static int targetFrameRate() { return frameRate; }
    static void SetTargetFrameRate(int value) { frameRate = value; }
    static SleepTimeout sleepTimeout() { return sleep; }
    static void SetSleepTimeout(SleepTimeout value) { sleep = value; }
    static bool multiTouchEnabled() { return multiTouch; }
    static void SetMultiTouchEnabled(bool value) { multiTouch = value; }
    // The screen turns with the device (a phone held either way). A desktop window or a browser
    // page does not: its shape is the window's, and nothing should be drawn sideways in it.
    static bool screenTurns() { return turns; }
    static void SetScreenTurns(bool value) { turns = value; }
    // How long, in seconds, the game needs no frame while nothing on screen moves: when its next
    // thing falls due (the story's next message), or infinity while it waits only for input.
    // The runtime sets it to 0, no promise, as each frame begins; a resting window then sleeps
    // until input or that time instead of waking at its resting pace (a game with work in every
    // frame promises the least positive time, and frames come at their usual pace).
    static double secondsUntilDue() { return untilDue; }
    static void SetSecondsUntilDue(double seconds) { untilDue = seconds; }

    static const std::string& persistentDataPath() { return dataPath; }
    // The device language as an English name: "English", "Russian", … ("Unknown" if unknown).
    static const std::string& systemLanguage() { return language; }
    static const std::string& identifier() { return packageIdentifier; }

    // True when something took the address (a browser opened); false where nothing could open
    // it (no handler, as headless, or the system refused), so the caller can show it instead.
    static bool OpenURL(const std::string& url);
    static void MoveToBack();
    // Every address asked for, in order (tests and the state dump read it).
    static const std::vector<std::string>& OpenedURLs() { return opened; }
    static int MoveToBackCount() { return movedToBack; }

    // Set by the platform backend.
    static void Configure(std::string dataFolder, std::string systemLanguageName, std::string packageId);
    static void SetOpenURLHandler(std::function<bool(const std::string&)> handler) { openHandler = std::move(handler); }
    static void SetMoveToBackHandler(std::function<void()> handler) { backHandler = std::move(handler); }
    static void ResetForTesting();

private:
    static inline int frameRate = -1;
    static inline SleepTimeout sleep = SleepTimeout::SystemSetting;
    static inline bool multiTouch = true;
    static inline bool turns = false;
    static inline double untilDue = 0;
    static inline std::string dataPath;
    static inline std::string language = "Unknown";
    static inline std::string packageIdentifier;
    static inline std::vector<std::string> opened;
    static inline int movedToBack = 0;
    static inline std::function<bool(const std::string&)> openHandler;
    static inline std::function<void()> backHandler;
};

} // namespace engine
