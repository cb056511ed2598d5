#pragma once
// The crash reporter. Install remembers the data folder and installs handlers for the fatal
// signals (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS). On such a signal the handler writes
// "crash-<unix seconds>.txt" in that folder (signal, time, backtrace; format in
// docs/analytics.md) and then lets the signal end the process with its default action.
// TestCrash writes a report marked as a test, "crash-test-<unix seconds>.txt", through the same
// writing code, and returns; the app goes on. The handler uses only async-signal-safe calls and
// buffers prepared at install time; it runs on an alternate stack of the installing thread, so
// a stack overflow there is reported too.
// Under AddressSanitizer the sanitizer keeps SIGSEGV, SIGBUS and SIGFPE (its own report is the
// better one) and only SIGABRT and SIGILL are handled here.
#include <filesystem>

namespace engine {

class CrashReporter {
public:
    // Only the first successful call counts. Returns false (and installs nothing) when the
    // folder is empty or its path is too long for the handler's fixed buffer.
    static bool Install(const std::filesystem::path& dataFolder);
    static bool IsInstalled();
    // Whether the installed reporter catches this signal (see the AddressSanitizer note).
    static bool HandlesSignal(int signal);

    // Writes a test report and returns its path; an empty path when the reporter is not
    // installed or the file could not be written.
    static std::filesystem::path TestCrash();

    // Restores the signal handlers that were there before Install.
    static void UninstallForTesting();
};

} // namespace engine
