#ifdef __EMSCRIPTEN__
#include "BrowserMain.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "GameBridge.h"
#include "RelayApp.h"
#include "engine/platform/WebPlatform.h"
#include "engine/platform/WebStorage.h"

namespace relay {

namespace {
// Where the page's files are: the packed assets, and the folder kept in IndexedDB.
constexpr const char* AssetsFolder = "/assets";
constexpr const char* DataFolder = "/data";

// The app and its canvas live as long as the page.
struct BrowserSession {
    explicit BrowserSession(AppOptions options) : App(std::move(options)) {}
    RelayApp App;
    engine::WebPlatform Platform;
    std::string Dump; // the last state dump asked for by the page
};
BrowserSession* session = nullptr;

void StartGame() {
    AppOptions options;
    options.Assets = AssetsFolder;
    options.DataDir = DataFolder;
    session = new BrowserSession(options);
    if (std::string error = session->App.Start(); !error.empty()) {
        engine::WebPlatform::ShowFault(error);
        return;
    }
    std::string error;
    if (!session->Platform.Open(&error)) {
        engine::WebPlatform::ShowFault(error);
        return;
    }
    session->Platform.Start(session->App.runtime(), [] {
        std::string loadError = GameLoadError();
        if (!loadError.empty()) engine::WebPlatform::ShowFault(loadError);
        return loadError.empty();
    });
    EM_ASM(if (Module.onGameStarted) Module.onGameStarted(););
}
} // namespace

int RunInBrowser() {
    engine::WebStorage::Mount(DataFolder, &StartGame);
    return 0;
}

} // namespace relay

// For the page's tests and benchmark: the state dump of the running game (the headless
// runner's), the state of the saves' storage, the frame cost.
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* relay_web_dump() {
    if (!relay::session) return "";
    relay::session->Dump = relay::session->App.DumpJson();
    return relay::session->Dump.c_str();
}
EMSCRIPTEN_KEEPALIVE int relay_web_finished_flushes() { return engine::WebStorage::FinishedFlushes(); }
EMSCRIPTEN_KEEPALIVE int relay_web_storage_refusing() { return engine::WebStorage::IsRefusing() ? 1 : 0; }
// The benchmark's: every frame drawn, and the frames since the last call with their mean cost
// in milliseconds: "FRAMES UPDATE REBUILD DRAW".
EMSCRIPTEN_KEEPALIVE void relay_web_draw_every_frame(int on) {
    if (relay::session) relay::session->Platform.SetDrawsEveryFrame(on != 0);
}
EMSCRIPTEN_KEEPALIVE const char* relay_web_take_frame_cost() {
    static std::string text;
    engine::FrameCost mean;
    int frames = relay::session ? relay::session->Platform.TakeFrameCost(mean) : 0;
    text = std::to_string(frames) + " " + std::to_string(mean.Update * 1000) + " " +
           std::to_string(mean.Rebuild * 1000) + " " + std::to_string(mean.Draw * 1000);
    return text.c_str();
}
}
#endif
