// Text costs per frame and per message: laying out a screen of chat text and measuring a long
// message, with the measurement cache cold and warm.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/text/TextSystem.h"

namespace {

// Without the environment variable the path is relative, so the benchmark must be started from a
// directory that holds an assets folder.
std::filesystem::path AssetsFolder() {
    const char* assets = std::getenv("RELAY_ASSETS");
    return assets ? std::filesystem::path(assets) : std::filesystem::path("assets");
}

// A failure does not throw: it marks the run as skipped with the error text and returns. Called
// before a benchmark's loop, it leaves that loop with no iterations to run.
void LoadFont(engine::TextSystem& text, benchmark::State& state) {
    std::string error;
    if (!text.LoadDefaultFont(AssetsFolder(), &error)) state.SkipWithError(error.c_str());
}

// About 2,000 visible glyphs in 45 messages, Latin and Cyrillic.
std::vector<std::string> ScreenOfMessages() {
    const std::vector<std::string> lines{
        "Are you still there? The lights went out on our floor again.",
        "\xD0\xAF \xD0\xB7\xD0\xB4\xD0\xB5\xD1\x81\xD1\x8C. \xD0\xA1\xD0\xBB\xD1\x8B\xD1\x88\xD0\xB8\xD1\x88\xD1\x8C "
        "\xD1\x88\xD0\xB0\xD0\xB3\xD0\xB8 \xD0\xBD\xD0\xB0 \xD0\xBB\xD0\xB5\xD1\x81\xD1\x82\xD0\xBD\xD0\xB8\xD1\x86\xD0\xB5?",
        "Don't open the door until I tell you the word we agreed on.",
        "The radio keeps repeating the same three numbers, over and over."};
    std::vector<std::string> messages;
    // With four lines and 45 messages the first line appears twelve times and the others eleven,
    // so each text comes round again within a screen.
    for (int i = 0; i < 45; ++i) messages.push_back(lines[i % lines.size()]);
    return messages;
}

std::string LongMessage() {
    std::string message;
    while (message.size() < 300) message += "I found the map under the floorboards, but half of it is missing. ";
    // The sentence is 66 bytes long, so the loop stops at five copies, 330 bytes, and the cut
    // leaves exactly 300. The text is plain ASCII, so a cut by bytes cannot split a character.
    return message.substr(0, 300);
}

void BM_LayoutScreenOfText(benchmark::State& state) {
    engine::TextSystem text;
    LoadFont(text, state);
    const auto messages = ScreenOfMessages();
    const engine::TextStyle style;
    size_t glyphs = 0;
    // This pass is outside the timing. It counts the quads and also lays out each message once, so
    // first-use work is done before the loop starts.
    for (const auto& message : messages) glyphs += text.Layout(message, style, 900, 0.5f).Quads.size();
    for (auto _ : state) {
        for (const auto& message : messages) benchmark::DoNotOptimize(text.Layout(message, style, 900, 0.5f));
    }
    // Iterations times glyphs makes the reported rate glyphs per second rather than messages.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * glyphs));
    state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_LayoutScreenOfText)->Unit(benchmark::kMillisecond);

// The first frame: every glyph is drawn into a fresh atlas.
void BM_LayoutScreenOfTextFreshAtlas(benchmark::State& state) {
    const auto messages = ScreenOfMessages();
    const engine::TextStyle style;
    for (auto _ : state) {
        // Construction and font loading are kept out of the time. The text system must be new in
        // each iteration, or later ones would find the glyphs already drawn. It is destroyed at
        // the end of the body, after timing resumes, so its teardown is counted.
        state.PauseTiming();
        engine::TextSystem text;
        LoadFont(text, state);
        state.ResumeTiming();
        for (const auto& message : messages) benchmark::DoNotOptimize(text.Layout(message, style, 900, 0.5f));
    }
}
BENCHMARK(BM_LayoutScreenOfTextFreshAtlas)->Unit(benchmark::kMillisecond);

void BM_MeasureMessageCold(benchmark::State& state) {
    engine::TextSystem text;
    LoadFont(text, state);
    const std::string message = LongMessage();
    const engine::TextStyle style;
    for (auto _ : state) {
        // Clearing is part of the measured time. Without it only the first iteration would be
        // cold.
        text.ClearMeasureCache();
        benchmark::DoNotOptimize(text.PreferredHeight(message, style, 900));
    }
}
BENCHMARK(BM_MeasureMessageCold)->Unit(benchmark::kMicrosecond);

void BM_MeasureMessageCached(benchmark::State& state) {
    engine::TextSystem text;
    LoadFont(text, state);
    const std::string message = LongMessage();
    const engine::TextStyle style;
    // Fills the cache with the same message, style and width the loop asks for, so that the first
    // timed call is already warm.
    text.PreferredHeight(message, style, 900);
    for (auto _ : state) benchmark::DoNotOptimize(text.PreferredHeight(message, style, 900));
}
BENCHMARK(BM_MeasureMessageCached)->Unit(benchmark::kMicrosecond);

} // namespace
