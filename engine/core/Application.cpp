/*
 * Passes platform requests to the handlers the backend installed, counts or lists them, and holds
 * the values given at start-up.
 */
#include "engine/core/Application.h"

namespace engine {

bool Application::OpenURL(const std::string& url) {
    // Noted before the handler runs, so addresses that nothing could open are listed too.
    opened.push_back(url);
    return openHandler && openHandler(url);
}

void Application::MoveToBack() {
    ++movedToBack;
    if (backHandler) backHandler();
}

void Application::Configure(std::string dataFolder, std::string systemLanguageName, std::string packageId) {
    dataPath = std::move(dataFolder);
    language = std::move(systemLanguageName);
    packageIdentifier = std::move(packageId);
}

void Application::ResetForTesting() {
    // The three values set by Configure are kept.
    frameRate = -1;
    sleep = SleepTimeout::SystemSetting;
    multiTouch = true;
    turns = false;
    untilDue = 0;
    opened.clear();
    movedToBack = 0;
    openHandler = nullptr;
    backHandler = nullptr;
}

} // namespace engine
