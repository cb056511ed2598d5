// Loading a story of 10,000 blocks, beside bare libxml2 passes over the same bytes. The story
// reader should cost little more than the parse itself: compare StoryReader with BareReaderPass
// (nodes only) and BareReaderWithAttributes (nodes and every attribute value).
// The term table's parse at 1, 5 and 20 MB, beside one bare pass over the same bytes that finds
// every comma, quote and line end: its counter "ratio" is the parse over that pass, and
// "perMiB" the parse time per MiB in milliseconds, which should not grow with the size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <libxml/xmlreader.h>

#include "engine/localization/Localization.h"
#include "engine/localization/TermTable.h"
#include "game/story/StoryReader.h"

namespace {

constexpr int BlockCount = 10'000;

std::string GuidText(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n + 1, n * 7919);
    return text;
}

// Each block: three messages, a notice now and then, and a choice leading two blocks on.
const std::string& GeneratedStory() {
    static const std::string story = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Story>\n";
        for (int b = 0; b < BlockCount; ++b) {
            xml += "  <Block GUID=\"" + GuidText(b) + "\">\n";
            for (int m = 0; m < 3; ++m)
                xml += "    <Item Type=\"Text\" Text=\"id" + std::to_string(b * 3 + m) + "\"/>\n";
            if (b % 5 == 0) xml += "    <Item Type=\"Wait\" Text=\"id_wait\" Time=\"20\"/>\n";
            xml += "    <Item Type=\"Select\" Select1=\"id_a" + std::to_string(b) + "\" Select2=\"id_b" +
                   std::to_string(b) + "\" Block1=\"" + GuidText((b + 1) % BlockCount) + "\" Block2=\"" +
                   GuidText((b + 2) % BlockCount) + "\"/>\n";
            xml += "  </Block>\n";
        }
        return xml + "</Story>\n";
    }();
    return story;
}

void InstallTerms() {
    std::string csv = "Key,English\n";
    for (int k = 0; k < BlockCount * 3; ++k)
        csv += "Quest/id" + std::to_string(k) + ",A message of about forty characters, number " + std::to_string(k) + "\n";
    csv += "Quest/id_wait,Nika is offline\n";
    auto result = engine::TermTable::Parse(csv, "bench.csv");
    engine::Localization::Instance().SetTermTable(std::move(*result.Table));
}

void StoryReader(benchmark::State& state) {
    InstallTerms();
    const std::string& xml = GeneratedStory();
    for (auto _ : state) {
        game::StoryScript story = game::StoryReader::Read(xml, "bench.xml");
        benchmark::DoNotOptimize(story.Blocks.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(StoryReader)->Unit(benchmark::kMillisecond);

void BareReaderPass(benchmark::State& state, bool visitAttributes) {
    const std::string& xml = GeneratedStory();
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                                     XML_PARSE_NONET | XML_PARSE_BIG_LINES);
        size_t seen = 0;
        while (xmlTextReaderRead(reader) == 1) {
            ++seen;
            if (!visitAttributes) continue;
            for (int more = xmlTextReaderMoveToFirstAttribute(reader); more == 1;
                 more = xmlTextReaderMoveToNextAttribute(reader))
                seen += xmlStrlen(xmlTextReaderConstValue(reader));
            xmlTextReaderMoveToElement(reader);
        }
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(seen);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK_CAPTURE(BareReaderPass, NodesOnly, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BareReaderPass, WithAttributes, true)->Unit(benchmark::kMillisecond);

// Rows of a key and one text, every other text quoted with a comma, a doubled quote and a line
// break inside, until the table reaches `bytes`.
std::string GeneratedTable(size_t bytes) {
    std::string csv = "Key,English\n";
    for (int k = 0; csv.size() < bytes; ++k) {
        csv += "Quest/id" + std::to_string(k) + ",";
        if (k % 2 == 0) csv += "\"She said, \"\"wait\"\" - and then\nthe light went out, number " + std::to_string(k) + "\"\n";
        else csv += "A message of about forty characters number " + std::to_string(k) + "\n";
    }
    return csv;
}

size_t BarePass(const std::string& text) {
    size_t marks = 0;
    for (char c : text) marks += c == ',' || c == '"' || c == '\n';
    return marks;
}

// The table takes its text by move, as a load from a file gives it; the copy made for each
// parse here is left out of the times.
void TermTableParse(benchmark::State& state) {
    const std::string csv = GeneratedTable(static_cast<size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = csv;
        state.ResumeTiming();
        auto result = engine::TermTable::Parse(std::move(text), "bench.csv");
        benchmark::DoNotOptimize(result.Table->Count());
    }
    auto timed = [](auto&& prepare, auto&& work) {
        double seconds = 0;
        for (int i = 0; i < 5; ++i) {
            auto input = prepare();
            auto start = std::chrono::steady_clock::now();
            work(input);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        return seconds / 5;
    };
    auto copy = [&] { return csv; };
    double parse = timed(copy, [](std::string& text) {
        benchmark::DoNotOptimize(engine::TermTable::Parse(std::move(text), "bench.csv").Table->Count());
    });
    double bare = timed(copy, [](std::string& text) { benchmark::DoNotOptimize(BarePass(text)); });
    state.counters["ratio"] = parse / bare;
    state.counters["perMiB"] = parse * 1000 / static_cast<double>(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(TermTableParse)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
