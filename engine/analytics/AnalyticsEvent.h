#pragma once
// One analytics event as the game reported it: its kind and its name (a content name such as
// "Settings", or a block GUID in lower-case text form for level events). A plain value.
#include <string>
#include <string_view>

namespace engine {

enum class AnalyticsEventKind { ContentView, LevelStart, LevelEnd };

// The kind as written in the outbox: "content_view", "level_start", "level_end".
constexpr std::string_view AnalyticsEventKindName(AnalyticsEventKind kind) {
    switch (kind) {
    case AnalyticsEventKind::ContentView: return "content_view";
    case AnalyticsEventKind::LevelStart: return "level_start";
    case AnalyticsEventKind::LevelEnd: return "level_end";
    }
    return "unknown";
}

struct AnalyticsEvent {
    AnalyticsEventKind Kind = AnalyticsEventKind::ContentView;
    std::string Name;

    bool operator==(const AnalyticsEvent&) const = default;
};

} // namespace engine
