// The live reload (`relay --watch`) of the shipped story: the reading and parsing that happen
// on the watching thread, the re-timing that happens in the frame that takes the story in, and
// the time from saving a file to a reading being ready (inotify, the settle time, the parse).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/localization/Localization.h"
#include "engine/io/FileIO.h"
#include "game/progress/StoryWatch.h"

namespace {

namespace fs = std::filesystem;

fs::path Assets() {
    const char* assets = std::getenv("RELAY_ASSETS");
    return assets ? fs::path(assets) : fs::path("assets");
}
fs::path StoryFile() { return Assets() / "resources" / "data.xml"; }
fs::path TermsFile() { return Assets() / "localization" / "terms.csv"; }

void UseShippedTerms() { engine::Localization::Instance().LoadTermTable(TermsFile()); }

void ReadingOffTheFrame(benchmark::State& state) {
    UseShippedTerms();
    for (auto _ : state) {
        game::StoryReading reading = game::StoryWatch::Read(StoryFile(), TermsFile());
        if (!reading.Fault.empty()) state.SkipWithError(reading.Fault.c_str());
        benchmark::DoNotOptimize(reading.Script);
    }
}
BENCHMARK(ReadingOffTheFrame)->Unit(benchmark::kMillisecond);

void RetimingInTheFrame(benchmark::State& state) {
    UseShippedTerms();
    game::StoryReading reading = game::StoryWatch::Read(StoryFile(), TermsFile());
    if (!reading.Script) {
        state.SkipWithError("the shipped story does not read");
        return;
    }
    for (auto _ : state)
        for (auto& [guid, block] : reading.Script->Blocks) block.Retime();
}
BENCHMARK(RetimingInTheFrame)->Unit(benchmark::kMicrosecond);

// Real time from a save (a rename over the watched file) to the reading being ready.
void SaveToReadingReady(benchmark::State& state) {
    UseShippedTerms();
    fs::path folder = fs::temp_directory_path() / "relay-reload-bench";
    fs::create_directories(folder);
    fs::path story = folder / "data.xml", terms = folder / "terms.csv";
    fs::copy_file(StoryFile(), story, fs::copy_options::overwrite_existing);
    fs::copy_file(TermsFile(), terms, fs::copy_options::overwrite_existing);
    std::string text = engine::ReadTextFile(story).value_or("");
    game::StoryWatch watch(story, terms);
    int edit = 0;
    for (auto _ : state) {
        auto saved = std::chrono::steady_clock::now();
        engine::WriteFileAtomically(story, text + "<!-- edit " + std::to_string(++edit) + " -->\n");
        if (!watch.WaitUntilReady(std::chrono::seconds(5))) {
            state.SkipWithError("no reading within 5 s");
            break;
        }
        auto ready = std::chrono::steady_clock::now();
        watch.Take();
        state.SetIterationTime(std::chrono::duration<double>(ready - saved).count());
    }
    fs::remove_all(folder);
}
BENCHMARK(SaveToReadingReady)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
