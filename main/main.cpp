// relay: the game. Opens a window, or runs a scenario headless (--headless --scenario FILE).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <sstream>

#include "AppOptions.h"
#include "RelayApp.h"
#include "engine/io/FileIO.h"
#include "engine/platform/StopSignals.h"

#ifdef __EMSCRIPTEN__
#include "BrowserMain.h"
#endif

namespace {
bool ReadScenario(const std::string& source, std::string& text) {
    if (source == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        text = all.str();
        return true;
    }
    auto file = engine::ReadTextFile(source);
    if (!file) return false;
    text = *file;
    return true;
}
} // namespace

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
    return relay::RunInBrowser(); // the page's frames drive the app from here on
#endif
    engine::StopSignals::Install();
    relay::AppOptionsResult parsed = relay::ParseAppOptions(argc, argv);
    if (!parsed.Error.empty()) {
        std::fprintf(stderr, "relay: %s\n%s", parsed.Error.c_str(), relay::AppUsage());
        return 2;
    }
    const relay::AppOptions& options = parsed.Options;
    if (options.Help) {
        std::fputs(relay::AppUsage(), stdout);
        return 0;
    }
    std::string scenario;
    if (options.Headless && !ReadScenario(options.Scenario, scenario)) {
        std::fprintf(stderr, "relay: cannot read the scenario '%s'\n", options.Scenario.c_str());
        return 2;
    }

    // A headless run plays into SDL's dummy audio driver unless told otherwise.
    if (options.Headless) setenv("SDL_AUDIODRIVER", "dummy", 0);

    relay::RelayApp app(options);
    if (std::string error = app.Start(); !error.empty()) {
        std::fprintf(stderr, "relay: %s\n", error.c_str());
        return 1;
    }
    int status = options.Headless ? app.RunHeadless(scenario) : app.RunWindow();
    return app.Finish(status);
}
