// A drawn frame while messages arrive, on the offscreen software target the size of the window:
// the shipped story's opening from a record saved as it begins (as bench/arriving_window.sh has
// it), 30 s of frames from the conversation's first on, each drawn when it changed, as the
// software window draws them:
//  - Parts: only the damaged rectangles (the software window as it ships);
//  - Whole: each changed frame drawn whole (as before).
// Counters: drawMs, the mean of the drawing step over the frames drawn; framesDrawn; wholeFrames,
// the frames drawn whole (Parts: those whose damage covered most of the screen, mostly the follow
// scroll's); damagedShare, the mean share of the screen drawn.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "RelayApp.h"
#include "engine/io/FileIO.h"
#include "engine/platform/Runtime.h"
#include "engine/render/OffscreenTarget.h"
#include "game/app/Game.h"
#include "game/progress/SaveFile.h"
#include "game/story/StoryReader.h"

namespace {

namespace fs = std::filesystem;

void MeasureArrivingMessages(benchmark::State& state, bool inParts) {
    relay::AppOptions options;
    options.Headless = true;
    const char* assets = std::getenv("RELAY_ASSETS");
    options.Assets = assets ? assets : "build/bench/assets";
    fs::path data = fs::temp_directory_path() / ("relay-bench-arriving-" + std::to_string(::getpid()));
    fs::path script = fs::path(options.Assets) / "resources" / "data.xml";
    game::StoryScript story = game::StoryReader::ReadWithReviewBlocks(*engine::ReadTextFile(script), script.string());
    double drawSeconds = 0, damaged = 0;
    int drawn = 0, whole = 0;
    for (auto _ : state) {
        fs::remove_all(data);
        fs::create_directories(data);
        game::PlayerData record;
        record.History.push_back(story.MainBlock);
        record.Language = "English";
        game::SaveFile(data).Save(record);
        options.DataDir = data.string();
        options.Language = "English";
        auto app = std::make_unique<relay::RelayApp>(options);
        if (!app->Start().empty() || app->RunHeadless("", stderr) != 0) std::abort();
        engine::OffscreenTarget target;
        target.Create(540, 960, nullptr);
        target.renderer().SetRedrawsDamage(inParts);
        bool measuring = false;
        app->runtime().SetDrawCallback([&](engine::Scene& scene) {
            if (!target.renderer().DrawIfChanged(scene, engine::Color::Black()) || !measuring) return;
            ++drawn;
            if (!target.renderer().drewPart()) ++whole;
            double area = 0;
            for (const SDL_Rect& r : target.renderer().damage()) area += static_cast<double>(r.w) * r.h;
            damaged += area / (540.0 * 960.0);
        });
        auto frame = [&] { app->runtime().RunFrame(1.0f / 60, {}); };
        for (int i = 0; i < 60 * 20 && game::Game::Instance()->GameAction->Name() != std::string("MainAction"); ++i)
            frame();
        measuring = true;
        for (int i = 0; i < 60 * 30; ++i) {
            frame();
            if (measuring) drawSeconds += app->runtime().lastFrameCost().Draw;
        }
        app->Stop();
    }
    fs::remove_all(data);
    state.counters["drawMs"] = drawn ? drawSeconds * 1000 / drawn : 0;
    state.counters["framesDrawn"] = drawn;
    state.counters["wholeFrames"] = whole;
    state.counters["damagedShare"] = drawn ? damaged / drawn : 0;
}

void BM_ArrivingMessages_Parts(benchmark::State& state) { MeasureArrivingMessages(state, true); }
void BM_ArrivingMessages_Whole(benchmark::State& state) { MeasureArrivingMessages(state, false); }
BENCHMARK(BM_ArrivingMessages_Parts)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrivingMessages_Whole)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
