// One headless frame of the shipped game with nothing moving: the conversation waits for an
// answer (the first run played by a scenario beforehand), no drawing. Its counter "ratio" is
// that frame's time over a frame of a scene holding only a canvas, in the same run, so the
// figure is the cost of walking the game's scene rather than of the runtime itself.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "FreshHeadlessApp.h"
#include "RelayApp.h"
#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace {

namespace fs = std::filesystem;

double SecondsPerFrame(engine::Runtime& runtime, int frames) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) runtime.RunFrame(1 / 60.0f, {});
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

void BM_IdleFrame_WaitingConversation(benchmark::State& state) {
    relay::AppOptions options = bench::FreshHeadlessOptions("relay_bench_idle_frame");
    relay::RelayApp app(options);
    if (!app.Start().empty() ||
        app.RunHeadless("seconds 1\nclick EnglishLanguage\nseconds 600\n", stderr) != 0) {
        state.SkipWithError("the app did not start");
        return;
    }
    for (auto _ : state) app.runtime().RunFrame(1 / 60.0f, {});

    engine::Scene bare;
    engine::GameObject* root = bare.CreateRoot("Canvas");
    root->AddComponent<engine::RectTransform>();
    root->AddComponent<engine::Canvas>();
    engine::Runtime bareRuntime(bare);
    bareRuntime.RunFrame(1 / 60.0f, {});
    state.counters["ratio"] = SecondsPerFrame(app.runtime(), 2000) / SecondsPerFrame(bareRuntime, 2000);
    app.Stop();
    fs::remove_all(options.DataDir);
}
BENCHMARK(BM_IdleFrame_WaitingConversation)->Unit(benchmark::kMicrosecond);

} // namespace
