// The story and its term table loaded at scripts of about 1, 5 and 20 MB in the shipped format,
// with a table of two languages of about twice the script's bytes, the way they are loaded:
//   StoryAndTableLoad  the game's start (relay::LoadTermsAndStory), as relaytool stats and a
//                      reload load too: game::StoryLoad, the table read, parsed and installed on
//                      a second thread, which then times the blocks as the script's reader
//                      finishes them
//   OneAfterTheOther   the table, then the script, as the game's start loaded them before:
//                      Localization::LoadTermTable, then StoryReader's timed read
// Counters, all from the same run:
//   ratio       the load over its baseline: one bare libxml2 reader pass over the script (nodes
//               only) plus one bare pass over the table's bytes, both over bytes in memory
//   over5MB     (20 MB only) the 20 MB load over the 5 MB load
//   peakMiB     peak heap of one load (counted by the allocator hooks below, from an empty
//               localisation service), beside inputMiB, the script's and the table's bytes
//   peakInput   peakMiB over inputMiB; peakScript the peak over the script's bytes alone
// Each time is the best of a few interleaved rounds, so that a noisy machine moves every figure
// alike.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <libxml/xmlreader.h>

#include "engine/localization/Localization.h"
#include "engine/io/FileIO.h"
#include "GameBridge.h"
#include "game/app/Game.h"
#include "game/story/StoryLoad.h"
#include "game/story/StoryReader.h"

// Counting allocator hooks: every allocation of the process (libxml2's and the C++ library's
// alike) goes through malloc, which is replaced here by glibc's own entry points plus a count of
// the bytes held while counting is on.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> isCounting{false};
std::atomic<long long> heldBytes{0};
std::atomic<long long> peakBytes{0};

void Counted(void* block) {
    if (!block || !isCounting.load(std::memory_order_relaxed)) return;
    long long now = heldBytes.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed) +
                    static_cast<long long>(malloc_usable_size(block));
    long long peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void Uncounted(void* block) {
    if (block && isCounting.load(std::memory_order_relaxed))
        heldBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
}

} // namespace

extern "C" {
void* malloc(size_t size) {
    void* block = __libc_malloc(size);
    Counted(block);
    return block;
}
void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    Counted(block);
    return block;
}
void* realloc(void* block, size_t size) {
    Uncounted(block);
    void* moved = __libc_realloc(block, size);
    Counted(moved ? moved : (size ? block : nullptr));
    return moved;
}
void* memalign(size_t alignment, size_t size) {
    void* block = __libc_memalign(alignment, size);
    Counted(block);
    return block;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
    *out = memalign(alignment, size);
    return *out || size == 0 ? 0 : ENOMEM;
}
void free(void* block) {
    Uncounted(block);
    __libc_free(block);
}
}

namespace {

std::string Id(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "id%05d", n);
    return text;
}

std::string GuidText(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-a916-5bce-9a7e-%012x", n + 1, n * 7919);
    return text;
}

// A script of about `bytes` in the shipped format and its table of English and Russian texts:
// blocks of a comment, a dozen messages, a notice now and then and mostly a choice leading on;
// about half the texts quoted with a comma, some with a doubled quote or a line break.
struct StoryFiles {
    std::filesystem::path Folder;
    std::filesystem::path Script;
    std::filesystem::path Terms;
    size_t ScriptBytes = 0;
    size_t TermBytes = 0;
};

void AddTerm(std::string& csv, int id) {
    static const char* const english[] = {"ok you're not picking up. then text me back", "lev",
                                          "Sorry, I'm not Lev. I think you have the wrong number.",
                                          "grandpa went down to the boat at eight", "Slow down. Is he out on the lake?"};
    static const char* const russian[] = {"ладно не берёшь. тогда напиши", "лёв",
                                          "Простите, я не Лёва. Кажется, ошиблись номером.",
                                          "дед в восемь пошёл к лодке", "Погоди. Он что, на озере?"};
    static const char* const plainEnglish[] = {"lev pick up", "grandpa went down to the boat at eight",
                                               "the light in the boathouse is on again"};
    static const char* const plainRussian[] = {"лёва возьми трубку", "дед в восемь пошёл к лодке",
                                               "в лодочном сарае опять горит свет"};
    csv += "Quest/";
    csv += Id(id);
    csv += ",";
    const int kind = id % 7;
    if (kind == 0) csv += "\"She said, \"\"wait\"\",\nand the light went out\"";
    else if (kind % 2 == 1) csv.append("\"").append(english[id % 5]).append(", ").append(std::to_string(id)).append("\"");
    else csv += std::string(plainEnglish[id % 3]) + " " + std::to_string(id);
    csv += ",";
    if (kind == 0) csv += "\"Она сказала: \"\"жди\"\",\nи свет погас\"";
    else if (kind % 3 == 1) csv.append("\"").append(russian[id % 5]).append(", ").append(std::to_string(id)).append("\"");
    else csv += std::string(plainRussian[id % 3]) + " " + std::to_string(id);
    csv += "\n";
}

StoryFiles WriteStoryFiles(size_t bytes) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Story>\n";
    std::string csv = "Key,English,Russian\n";
    int id = 0;
    const int blocks = static_cast<int>(bytes / 735) + 1;
    for (int b = 0; b < blocks; ++b) {
        xml += "  <!-- S" + std::to_string(b) + ": a block of the generated story -->\n";
        xml += "  <Block GUID=\"" + GuidText(b) + "\">\n";
        for (int m = 0; m < 12; ++m) {
            xml += "    <Item Type=\"Text\" Text=\"" + Id(++id) + "\"/>\n";
            AddTerm(csv, id);
        }
        if (b % 4 == 1) {
            xml += "    <Item Type=\"Wait\" Text=\"" + Id(++id) + "\" Time=\"10\"/>\n";
            AddTerm(csv, id);
        }
        if (b % 10 != 9) {
            xml += "    <Item Type=\"Select\" Select1=\"" + Id(id + 1) + "\" Select2=\"" + Id(id + 2) + "\" Block1=\"" +
                   GuidText((b + 1) % blocks) + "\" Block2=\"" + GuidText((b + 2) % blocks) + "\"/>\n";
            AddTerm(csv, ++id);
            AddTerm(csv, ++id);
        }
        xml += "  </Block>\n";
    }
    xml += "</Story>\n";

    StoryFiles files;
    files.Folder = std::filesystem::temp_directory_path() /
                   ("relay-load-bench-" + std::to_string(::getpid()) + "-" + std::to_string(bytes >> 20));
    std::filesystem::create_directories(files.Folder);
    files.Script = files.Folder / "data.xml";
    files.Terms = files.Folder / "terms.csv";
    std::ofstream(files.Script, std::ios::binary) << xml;
    std::ofstream(files.Terms, std::ios::binary) << csv;
    files.ScriptBytes = xml.size();
    files.TermBytes = csv.size();
    return files;
}

// The game's start: the script comes back from where the game would take it.
game::StoryScript LoadTogether(const StoryFiles& files) {
    engine::Localization::ResetInstance();
    std::string error = relay::LoadTermsAndStory(files.Terms, files.Script);
    if (!error.empty() || !game::Game::Preloaded) {
        std::fprintf(stderr, "the story did not load: %s\n", error.c_str());
        std::abort();
    }
    game::StoryScript script = std::move(game::Game::Preloaded->Script);
    game::Game::Preloaded.reset();
    return script;
}

// The table, then the script: the game's start before the two were loaded together.
game::StoryScript LoadOneAfterTheOther(const StoryFiles& files) {
    engine::Localization::ResetInstance();
    if (std::string error = engine::Localization::Instance().LoadTermTable(files.Terms); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    std::optional<std::string> script = engine::ReadTextFile(files.Script);
    return game::StoryReader::ReadWithReviewBlocks(*script, files.Script.string());
}

size_t BareReaderPass(const std::string& xml) {
    xmlTextReaderPtr reader = xmlReaderForMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                                 XML_PARSE_NONET | XML_PARSE_BIG_LINES);
    size_t nodes = 0;
    while (xmlTextReaderRead(reader) == 1) ++nodes;
    xmlFreeTextReader(reader);
    return nodes;
}

size_t BareBytePass(const std::string& text) {
    size_t marks = 0;
    for (char c : text) marks += c == ',' || c == '"' || c == '\n';
    return marks;
}

double Seconds(auto&& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

using Load = game::StoryScript (*)(const StoryFiles&);

void Measure(benchmark::State& state, Load load, std::map<int64_t, double>& loadSeconds) {
    const StoryFiles files = WriteStoryFiles(static_cast<size_t>(state.range(0)) << 20);
    const std::string xml = *engine::ReadTextFile(files.Script);
    const std::string csv = *engine::ReadTextFile(files.Terms);
    for (auto _ : state) {
        game::StoryScript story = load(files);
        benchmark::DoNotOptimize(story.Blocks.size());
        state.PauseTiming();
        story = {};
        engine::Localization::ResetInstance();
        state.ResumeTiming();
    }

    double loaded = 1e9, bareXml = 1e9, bareTable = 1e9;
    for (int round = 0; round < 5; ++round) {
        game::StoryScript story;
        loaded = std::min(loaded, Seconds([&] { story = load(files); }));
        story = {};
        engine::Localization::ResetInstance();
        bareXml = std::min(bareXml, Seconds([&] { benchmark::DoNotOptimize(BareReaderPass(xml)); }));
        bareTable = std::min(bareTable, Seconds([&] { benchmark::DoNotOptimize(BareBytePass(csv)); }));
    }
    loadSeconds[state.range(0)] = loaded;

    peakBytes = 0;
    heldBytes = 0;
    isCounting = true;
    {
        game::StoryScript story = load(files);
        benchmark::DoNotOptimize(story.Blocks.size());
        isCounting = false;
    }
    engine::Localization::ResetInstance();

    state.counters["loadMs"] = loaded * 1000;
    state.counters["bareMs"] = (bareXml + bareTable) * 1000;
    state.counters["ratio"] = loaded / (bareXml + bareTable);
    if (state.range(0) == 20 && loadSeconds.count(5)) state.counters["over5MB"] = loaded / loadSeconds[5];
    state.counters["peakMiB"] = static_cast<double>(peakBytes) / (1 << 20);
    state.counters["inputMiB"] = static_cast<double>(files.ScriptBytes + files.TermBytes) / (1 << 20);
    state.counters["peakInput"] = static_cast<double>(peakBytes) / static_cast<double>(files.ScriptBytes + files.TermBytes);
    state.counters["peakScript"] = static_cast<double>(peakBytes) / static_cast<double>(files.ScriptBytes);
    state.counters["scriptMB"] = static_cast<double>(files.ScriptBytes) / (1 << 20);
    state.counters["tableMB"] = static_cast<double>(files.TermBytes) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (files.ScriptBytes + files.TermBytes)));
    std::filesystem::remove_all(files.Folder);
}

void StoryAndTableLoad(benchmark::State& state) {
    static std::map<int64_t, double> loadSeconds; // by size in MB, for over5MB
    Measure(state, &LoadTogether, loadSeconds);
}
BENCHMARK(StoryAndTableLoad)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

void OneAfterTheOther(benchmark::State& state) {
    static std::map<int64_t, double> loadSeconds;
    Measure(state, &LoadOneAfterTheOther, loadSeconds);
}
BENCHMARK(OneAfterTheOther)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
