// The first run of the shipped game, headless, drawn every frame on the offscreen software
// target: language chosen one second in, the opening comic, into the conversation. Each frame's
// work (all seven steps) is timed; the cases report the slowest frame, the 99th percentile and
// the language click's frame against the 16.7 ms budget of one frame at 60 Hz.
//  - Shipped: the game as it ships (music streamed, pictures decoded by the worker thread);
//  - Baseline: the same run with the music decoded whole and pictures decoded in the frame that
//    first needs them, as the game did before; its counter "shippedMaxRatio" is Shipped's
//    slowest frame over its own;
//  - Loaded: the game as it ships with four other processes busy on the machine (spinning as
//    `stress --cpu 4` does), started before the app and stopped after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "BusyProcesses.h"
#include "FreshHeadlessApp.h"
#include "RelayApp.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/platform/Runtime.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/PictureCache.h"

namespace {

namespace fs = std::filesystem;
constexpr double FrameBudget = 1.0 / 60;
constexpr int BusyProcessCount = 4;

struct FirstRun {
    std::vector<double> frames; // seconds of work per frame
    double clickFrame = 0;

    double Max() const { return *std::max_element(frames.begin(), frames.end()); }
    size_t SlowestFrame() const { return static_cast<size_t>(std::max_element(frames.begin(), frames.end()) - frames.begin()); }
    double Percentile99() const {
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        return sorted[static_cast<size_t>(0.99 * static_cast<double>(sorted.size() - 1))];
    }
};

FirstRun RunFirstRun(bool asBefore) {
    FirstRun result;
    relay::AppOptions options = bench::FreshHeadlessOptions("relay_bench_firstrun");
    relay::RelayApp app(options);
    if (!app.Start().empty()) return result;
    engine::PictureCache::Instance().SetDecodesInBackground(!asBefore);
    engine::PictureCache::Instance().SetWaitsForPending(asBefore); // as the window does
    if (asBefore)
        if (auto* music = app.FindNamedObject("Music"))
            if (auto* source = music->GetComponent<engine::AudioSource>()) source->stream = false;
    engine::OffscreenTarget target;
    target.Create(540, 960, nullptr);
    app.runtime().SetDrawCallback([&target](engine::Scene& scene) { target.Draw(scene, {0, 0, 0, 1}); });
    app.RunFirstFrame(1 / 60.0f);

    auto frame = [&](engine::FrameEvents events) {
        auto start = std::chrono::steady_clock::now();
        app.runtime().RunFrame(1 / 60.0f, std::move(events));
        double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.frames.push_back(spent);
        return spent;
    };
    for (int i = 0; i < 60; ++i) frame({});
    engine::FrameEvents click;
    click.Clicks.push_back(engine::Ref<engine::GameObject>(app.FindNamedObject("EnglishLanguage")));
    result.clickFrame = frame(std::move(click));
    for (int i = 0; i < 60 * 40; ++i) frame({});
    app.Stop();
    engine::PictureCache::Instance().Clear();
    engine::PictureCache::Instance().SetDecodesInBackground(true);
    engine::PictureCache::Instance().SetWaitsForPending(true);
    fs::remove_all(options.DataDir);
    return result;
}

void Report(benchmark::State& state, const FirstRun& run) {
    state.counters["maxMs"] = run.Max() * 1000;
    state.counters["p99Ms"] = run.Percentile99() * 1000;
    state.counters["clickFrameMs"] = run.clickFrame * 1000;
    state.counters["slowestFrame"] = static_cast<double>(run.SlowestFrame());
    state.counters["maxOverBudget"] = run.Max() / FrameBudget;
    state.counters["p99OverBudget"] = run.Percentile99() / FrameBudget;
    state.counters["framesOverBudget"] = static_cast<double>(
        std::count_if(run.frames.begin(), run.frames.end(), [](double f) { return f > FrameBudget; }));
}

void BM_FirstRun_Baseline(benchmark::State& state) {
    FirstRun before, shipped;
    for (auto _ : state) {
        before = RunFirstRun(true);
        shipped = RunFirstRun(false);
    }
    if (before.frames.empty() || shipped.frames.empty()) {
        state.SkipWithError("the app did not start");
        return;
    }
    Report(state, before);
    state.counters["shippedMaxRatio"] = shipped.Max() / before.Max();
    state.counters["shippedClickRatio"] = shipped.clickFrame / before.clickFrame;
}
BENCHMARK(BM_FirstRun_Baseline)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FirstRun_Shipped(benchmark::State& state) {
    FirstRun run;
    for (auto _ : state) run = RunFirstRun(false);
    if (run.frames.empty()) {
        state.SkipWithError("the app did not start");
        return;
    }
    Report(state, run);
}
BENCHMARK(BM_FirstRun_Shipped)->Iterations(1)->Unit(benchmark::kSecond);

void BM_FirstRun_Loaded(benchmark::State& state) {
    FirstRun run;
    for (auto _ : state) {
        bench::BusyProcesses load;
        if (!load.Start(BusyProcessCount)) {
            state.SkipWithError("the busy processes did not start");
            return;
        }
        run = RunFirstRun(false);
    }
    if (run.frames.empty()) {
        state.SkipWithError("the app did not start");
        return;
    }
    Report(state, run);
}
BENCHMARK(BM_FirstRun_Loaded)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
