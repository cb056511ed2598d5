/*
 * Records the latest SIGTERM or SIGINT in one process-wide flag that callers poll through
 * Received().
 */
#include "engine/platform/StopSignals.h"

#include <csignal>

namespace engine {

namespace {
// The handler can interrupt any code, so the type guarantees an undivided store and volatile makes
// each poll read memory again.
volatile std::sig_atomic_t receivedSignal = 0;
bool isInstalled = false;

extern "C" void OnStopSignal(int signal) { receivedSignal = signal; }
} // namespace

void StopSignals::Install() {
    if (isInstalled) return;
    isInstalled = true;
    struct sigaction action = {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART; // reads and writes in progress finish; the loops stop after
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int StopSignals::Received() { return receivedSignal; }

const char* StopSignals::Name(int signal) {
    if (signal == SIGTERM) return "SIGTERM";
    if (signal == SIGINT) return "SIGINT";
    return "a signal";
}

// Clears only the recorded signal; the handlers stay installed.
void StopSignals::ResetForTesting() { receivedSignal = 0; }

} // namespace engine
