/*
 * Gives the analytics and then the crash reporter the same persistent data folder when the
 * component starts.
 */
#include "game/settings/AnalyticsStart.h"

#include "engine/analytics/Analytics.h"
#include "engine/analytics/CrashReporter.h"
#include "engine/core/Application.h"

namespace game {

void AnalyticsStart::Start() {
    const std::string& folder = engine::Application::persistentDataPath();
    engine::Analytics::Initialize(folder);
    engine::CrashReporter::Install(folder);
}

} // namespace game
