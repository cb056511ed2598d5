#pragma once
// Formatting of one outbox line: {"event":…,"name":…,"time":…,"seq":…} followed by '\n'.
// Written by hand so this folder does not depend on a JSON library.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/analytics/AnalyticsEvent.h"

namespace engine::detail {

// A JSON string literal (with the quotes) for UTF-8 text. Quotes, backslashes and control
// characters are escaped; bytes that are not valid UTF-8 become U+FFFD, so the line stays
// valid JSON whatever the text.
std::string JsonString(std::string_view text);

// ISO-8601 UTC with milliseconds: "2024-05-01T09:30:00.250Z".
std::string IsoUtcTime(std::chrono::system_clock::time_point time);

std::string EventLine(const AnalyticsEvent& event, std::chrono::system_clock::time_point time, uint64_t seq);

} // namespace engine::detail
