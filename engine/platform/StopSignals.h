#pragma once
// SIGTERM and SIGINT ask the app to end the way closing it does (it saves, then exits with
// status 128 + the signal: 143 and 130). The handler only records the signal; the frame loops
// of the window and of the headless runner look at it before each frame and stop there, so the
// game is never cut off in the middle of a frame or a save.
namespace engine {

class StopSignals {
public:
    // Installs the handlers (once; later calls change nothing). SDL leaves handlers it did not
    // install alone, so this runs before SDL starts.
    static void Install();
    // The signal received, or 0.
    static int Received();
    static int ExitStatus(int signal) { return 128 + signal; }
    // "SIGTERM", "SIGINT" or the number.
    static const char* Name(int signal);
    static void ResetForTesting();
};

} // namespace engine
