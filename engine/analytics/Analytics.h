#pragma once
// The analytics reporter the game talks to: content views, level starts and level ends.
// Once initialised with the data folder, each event is appended at once as one JSON line to
// "analytics-outbox.jsonl" there, for an uploader to send later (format in docs/analytics.md).
// Before Initialize events are only recorded in memory, never written. Writing never stops the
// game: when the file cannot be written the line waits in memory and goes out with the next
// event (at most 1,000 wait; the oldest are dropped first).
// The events of the run are also recorded in memory, in order, for tests and the state dump:
// the last MaxRecorded of them, as the outbox keeps at most that many waiting, so that a long
// session's memory stays flat.
// The crash reporter is a separate service (CrashReporter) with its own Install.
// All operations may be called from any thread.
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/analytics/AnalyticsEvent.h"

namespace engine {

class Analytics {
public:
    static constexpr const char* OutboxFileName = "analytics-outbox.jsonl";
    static constexpr size_t MaxRecorded = 1000;

    // Starts writing to the outbox in dataFolder. Only the first call counts; an empty folder
    // is ignored (the reporter stays memory-only).
    static void Initialize(const std::filesystem::path& dataFolder);
    static bool IsInitialized();

    static void ContentView(std::string_view name);
    static void LevelStart(std::string_view name);
    static void LevelEnd(std::string_view name);

    // The last MaxRecorded events of this run, initialised or not, in the order reported.
    static std::vector<AnalyticsEvent> RecordedEvents();
    // Lines waiting for the outbox to become writable.
    static size_t PendingCount();

    static void ClearRecordedForTesting();
    // Back to the state at start-up: not initialised, nothing recorded, nothing pending.
    static void ResetForTesting();

private:
    static void Report(AnalyticsEventKind kind, std::string_view name);
};

} // namespace engine
