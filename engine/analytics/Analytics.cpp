/*
 * Keeps one process-wide reporter state and touches it only with its mutex held. The three event
 * calls all go through Report, which appends a line to the outbox if Initialize has created one,
 * then records the event in memory. Events reported before Initialize are not written to the
 * outbox later.
 */
#include "engine/analytics/Analytics.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "engine/analytics/detail/EventLine.h"
#include "engine/analytics/detail/EventOutbox.h"

namespace engine {

namespace {

// The mutex guards the other fields. An empty outbox means not initialised.
struct ReporterState {
    std::mutex mutex;
    std::optional<detail::EventOutbox> outbox;
    std::deque<AnalyticsEvent> recorded;
    uint64_t lastSeq = 0;
};

ReporterState& State() {
    static ReporterState state;
    return state;
}

} // namespace

void Analytics::Initialize(const std::filesystem::path& dataFolder) {
    if (dataFolder.empty()) return;
    ReporterState& state = State();
    std::lock_guard lock(state.mutex);
    // Emplacing again would destroy the current outbox together with its waiting lines.
    if (state.outbox) return;
    state.outbox.emplace(dataFolder / OutboxFileName);
}

bool Analytics::IsInitialized() {
    ReporterState& state = State();
    std::lock_guard lock(state.mutex);
    return state.outbox.has_value();
}

void Analytics::ContentView(std::string_view name) { Report(AnalyticsEventKind::ContentView, name); }
void Analytics::LevelStart(std::string_view name) { Report(AnalyticsEventKind::LevelStart, name); }
void Analytics::LevelEnd(std::string_view name) { Report(AnalyticsEventKind::LevelEnd, name); }

void Analytics::Report(AnalyticsEventKind kind, std::string_view name) {
    AnalyticsEvent event{kind, std::string(name)};
    ReporterState& state = State();
    std::lock_guard lock(state.mutex);
    // The number is taken under the lock, so numbers follow the order of appending, starting at 1;
    // events before initialisation use none. The line must be built before the event is moved from
    // below.
    if (state.outbox) state.outbox->Append(detail::EventLine(event, std::chrono::system_clock::now(), ++state.lastSeq));
    // Dropping the oldest before adding keeps the size at the limit: event 1,001 pushes out event
    // 1.
    if (state.recorded.size() == Analytics::MaxRecorded) state.recorded.pop_front();
    state.recorded.push_back(std::move(event));
}

std::vector<AnalyticsEvent> Analytics::RecordedEvents() {
    ReporterState& state = State();
    std::lock_guard lock(state.mutex);
    return {state.recorded.begin(), state.recorded.end()};
}

size_t Analytics::PendingCount() {
    ReporterState& state = State();
    std::lock_guard lock(state.mutex);
    return state.outbox ? state.outbox->PendingCount() : 0;
}

void Analytics::ClearRecordedForTesting() {
    ReporterState& state = State();
    std::lock_guard lock(state.mutex);
    state.recorded.clear();
}

// Dropping the outbox lets a later Initialize choose another folder, and numbering starts again at
// 1.
void Analytics::ResetForTesting() {
    ReporterState& state = State();
    std::lock_guard lock(state.mutex);
    state.outbox.reset();
    state.recorded.clear();
    state.lastSeq = 0;
}

} // namespace engine
