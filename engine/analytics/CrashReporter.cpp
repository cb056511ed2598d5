#include "engine/analytics/CrashReporter.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
// The browser has no signals to catch and no backtrace(): a report there is only the test one.
#ifndef __EMSCRIPTEN__
#include <execinfo.h>
#endif
#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define RELAY_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RELAY_ADDRESS_SANITIZER 1
#endif
#endif

namespace engine {

namespace {

// Everything below the handler touches is fixed-size and prepared by Install: no allocation,
// no locks, no stdio once a signal arrives.

constexpr size_t MaxPathLength = 4096;
constexpr size_t MaxFileNameLength = 64; // "crash-test-<20 digits>-<2 digits>.txt" and margin
[[maybe_unused]] constexpr int MaxBacktraceFrames = 64; // none in the browser build
constexpr int MaxSameSecondReports = 100;

struct HandledSignal {
    int Number;
    const char* Name;
    bool IsKeptBySanitizer;
};

constexpr std::array<HandledSignal, 5> HandledSignals{{
    {SIGSEGV, "SIGSEGV", true},
    {SIGABRT, "SIGABRT", false},
    {SIGFPE, "SIGFPE", true},
    {SIGILL, "SIGILL", false},
    {SIGBUS, "SIGBUS", true},
}};

#ifdef RELAY_ADDRESS_SANITIZER
constexpr bool IsUnderAddressSanitizer = true;
#else
constexpr bool IsUnderAddressSanitizer = false;
#endif

bool IsOursToHandle(const HandledSignal& handled) { return !(IsUnderAddressSanitizer && handled.IsKeptBySanitizer); }

char folderPrefix[MaxPathLength]; // the data folder with a trailing '/'
size_t folderPrefixLength = 0;
volatile std::sig_atomic_t isInstalled = 0;
volatile std::sig_atomic_t isReportingCrash = 0;
struct sigaction previousActions[HandledSignals.size()];
#ifndef __EMSCRIPTEN__
bool hasOwnAlternateStack = false;
alignas(16) char alternateStack[64 * 1024];
#endif

// A fixed buffer that silently stops growing when full; the handler cannot do better.
struct TextBuffer {
    char* Data;
    size_t Capacity;
    size_t Length = 0;

    void Append(const char* text, size_t count) {
        for (size_t i = 0; i < count && Length + 1 < Capacity; ++i) Data[Length++] = text[i];
        Data[Length] = '\0';
    }
    void Append(const char* text) { Append(text, std::strlen(text)); }
    void AppendUnsigned(uint64_t value, int minimumDigits = 1) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 || count < minimumDigits);
        while (count > 0) Append(&digits[--count], 1);
    }
    void AppendHex(uintptr_t value) {
        Append("0x");
        char digits[2 * sizeof value];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value > 0);
        while (count > 0) Append(&digits[--count], 1);
    }
};

// Calendar date of a day count since 1970-01-01 (proleptic Gregorian); plain arithmetic, so
// the handler may use it where gmtime is not allowed.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

void AppendIsoUtcTime(TextBuffer& text, int64_t unixSeconds) {
    int64_t days = unixSeconds >= 0 ? unixSeconds / 86400 : (unixSeconds - 86399) / 86400;
    auto secondOfDay = static_cast<uint64_t>(unixSeconds - days * 86400);
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    text.AppendUnsigned(static_cast<uint64_t>(year < 0 ? 0 : year), 4);
    text.Append("-");
    text.AppendUnsigned(month, 2);
    text.Append("-");
    text.AppendUnsigned(day, 2);
    text.Append("T");
    text.AppendUnsigned(secondOfDay / 3600, 2);
    text.Append(":");
    text.AppendUnsigned(secondOfDay / 60 % 60, 2);
    text.Append(":");
    text.AppendUnsigned(secondOfDay % 60, 2);
    text.Append("Z");
}

const char* SignalName(int signal) {
    for (const HandledSignal& handled : HandledSignals)
        if (handled.Number == signal) return handled.Name;
    return "unknown";
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

// Creates a new report file "<folder><stem><seconds>[-k].txt"; a second report in the same
// second gets a number rather than replacing the first. Returns the descriptor or -1.
int CreateReportFile(const char* stem, int64_t unixSeconds, TextBuffer& path) {
    for (int attempt = 0; attempt < MaxSameSecondReports; ++attempt) {
        path.Length = 0;
        path.Append(folderPrefix, folderPrefixLength);
        path.Append(stem);
        path.AppendUnsigned(static_cast<uint64_t>(unixSeconds < 0 ? 0 : unixSeconds));
        if (attempt > 0) {
            path.Append("-");
            path.AppendUnsigned(static_cast<uint64_t>(attempt));
        }
        path.Append(".txt");
        int fd = ::open(path.Data, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Only for these does the kernel say where the fault happened.
bool HasFaultAddress(int signal) { return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL; }

void WriteHeader(int fd, bool isTest, int signal, const siginfo_t* info, int64_t unixSeconds) {
    char storage[512];
    TextBuffer text{storage, sizeof storage};
    text.Append("Relay crash report\nkind: ");
    text.Append(isTest ? "test" : "crash");
    text.Append("\nsignal: ");
    if (isTest) {
        text.Append("none");
    } else {
        text.AppendUnsigned(static_cast<uint64_t>(signal));
        text.Append(" ");
        text.Append(SignalName(signal));
    }
    if (info && info->si_code > 0 && HasFaultAddress(signal)) { // si_code > 0: raised by the kernel, not sent
        text.Append("\naddress: ");
        text.AppendHex(reinterpret_cast<uintptr_t>(info->si_addr));
    }
    text.Append("\ntime: ");
    AppendIsoUtcTime(text, unixSeconds);
    text.Append("\nunix-time: ");
    text.AppendUnsigned(static_cast<uint64_t>(unixSeconds < 0 ? 0 : unixSeconds));
    text.Append("\npid: ");
    text.AppendUnsigned(static_cast<uint64_t>(::getpid()));
    text.Append("\nbacktrace:\n");
    WriteAll(fd, text.Data, text.Length);
}

// The one writing path of crash and test reports. Safe to call from a signal handler.
bool WriteReport(bool isTest, int signal, const siginfo_t* info, TextBuffer& path) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    int64_t unixSeconds = now.tv_sec;
    int fd = CreateReportFile(isTest ? "crash-test-" : "crash-", unixSeconds, path);
    if (fd < 0) return false;
    WriteHeader(fd, isTest, signal, info, unixSeconds);
#ifndef __EMSCRIPTEN__
    void* frames[MaxBacktraceFrames];
    int frameCount = ::backtrace(frames, MaxBacktraceFrames);
    ::backtrace_symbols_fd(frames, frameCount, fd);
#endif
    const char end[] = "end of report\n";
    WriteAll(fd, end, sizeof end - 1);
    ::close(fd);
    return true;
}

#ifndef __EMSCRIPTEN__
void OnFatalSignal(int signal, siginfo_t* info, void*) {
    // Only the first fatal signal is reported; a fault inside the report itself must not loop.
    if (isReportingCrash == 0) {
        isReportingCrash = 1;
        char storage[MaxPathLength];
        TextBuffer path{storage, sizeof storage};
        WriteReport(false, signal, info, path);
    }
    // SA_RESETHAND has put back the default action: the signal, raised again, ends the
    // process as it would have without us (core dump and exit status included).
    ::raise(signal);
}
#endif

// backtrace() loads its unwinder on first use, which allocates; do it now, not in a handler.
void PreloadBacktrace() {
#ifndef __EMSCRIPTEN__
    void* frame[1];
    ::backtrace(frame, 1);
#endif
}

#ifndef __EMSCRIPTEN__
void UseAlternateStack() {
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return; // someone has one
    stack_t own{};
    own.ss_sp = alternateStack;
    own.ss_size = sizeof alternateStack;
    hasOwnAlternateStack = ::sigaltstack(&own, nullptr) == 0;
}

void InstallHandlers() {
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < HandledSignals.size(); ++i)
        if (IsOursToHandle(HandledSignals[i])) ::sigaction(HandledSignals[i].Number, &action, &previousActions[i]);
}
#endif

} // namespace

bool CrashReporter::Install(const std::filesystem::path& dataFolder) {
    if (isInstalled) return true;
    std::string folder = dataFolder.string();
    if (folder.empty()) return false;
    if (folder.back() != '/') folder += '/';
    if (folder.size() + MaxFileNameLength >= MaxPathLength) return false;
    std::memcpy(folderPrefix, folder.data(), folder.size());
    folderPrefix[folder.size()] = '\0';
    folderPrefixLength = folder.size();

    PreloadBacktrace();
#ifndef __EMSCRIPTEN__
    if (!IsUnderAddressSanitizer) UseAlternateStack();
    InstallHandlers();
#endif
    isInstalled = 1;
    return true;
}

bool CrashReporter::IsInstalled() { return isInstalled != 0; }

bool CrashReporter::HandlesSignal(int signal) {
    if (!isInstalled) return false;
    for (const HandledSignal& handled : HandledSignals)
        if (handled.Number == signal) return IsOursToHandle(handled);
    return false;
}

std::filesystem::path CrashReporter::TestCrash() {
    if (!isInstalled) return {};
    char storage[MaxPathLength];
    TextBuffer path{storage, sizeof storage};
    if (!WriteReport(true, 0, nullptr, path)) return {};
    return std::filesystem::path(path.Data);
}

void CrashReporter::UninstallForTesting() {
    if (!isInstalled) return;
    for (size_t i = 0; i < HandledSignals.size(); ++i)
        if (IsOursToHandle(HandledSignals[i])) ::sigaction(HandledSignals[i].Number, &previousActions[i], nullptr);
#ifndef __EMSCRIPTEN__
    if (hasOwnAlternateStack) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        hasOwnAlternateStack = false;
    }
#endif
    isInstalled = 0;
    isReportingCrash = 0;
    folderPrefixLength = 0;
}

} // namespace engine
