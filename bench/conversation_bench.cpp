// The conversation's costs, with the game's own scene and a generated story:
// - one frame (update, canvas rebuild, draw on the offscreen target) with 100 and with 10,000
//   messages in the feed and the screen full of text: culling keeps the hidden items out of the
//   work, so the two should cost nearly the same;
// - a rewind that removes 1,000 items (the answer, the layout, the shrink and the destruction);
// - the feed rebuilt at start from a record whose history has 1,000 entries, and from records
//   of 10,000 and 50,000 items, which fill from the end;
// - the heap through six hours of play.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "RelayApp.h"
#include "engine/platform/Runtime.h"
#include "engine/platform/ScenarioRunner.h"
#include "engine/render/OffscreenTarget.h"
#include "game/app/Game.h"
#include "game/progress/SaveFile.h"

namespace {

namespace fs = std::filesystem;

std::string BlockGuid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "40000000-0000-4000-8000-%012d", n);
    return text;
}

void WriteTerms(const fs::path& file) {
    std::ofstream out(file);
    out << "Key,English,Russian\n"
           "Quest/m,\"the wind is up again and the lake is black, i can hear the boat knocking\",\"ветер опять\"\n"
           "Quest/a1,Yes,Да\nQuest/a2,No,Нет\n";
}

// Block 0 asks a choice whose answers lead to blocks 1 and 2, each `messages` messages long.
void WriteLongStory(const fs::path& file, int messages) {
    std::ofstream out(file);
    out << "<Story>\n<Block GUID=\"" << BlockGuid(0) << "\"><Item Type=\"Text\" Text=\"m\"/>"
        << "<Item Type=\"Select\" Select1=\"a1\" Select2=\"a2\" Block1=\"" << BlockGuid(1) << "\" Block2=\"" << BlockGuid(2)
        << "\"/></Block>\n";
    for (int b : {1, 2}) {
        out << "<Block GUID=\"" << BlockGuid(b) << "\">";
        for (int i = 0; i < messages; ++i) out << "<Item Type=\"Text\" Text=\"m\"/>";
        out << "</Block>\n";
    }
    out << "</Story>\n";
}

// A chain: block n shows `messages` messages and leads on to block n + 1 by either answer.
void WriteChainStory(const fs::path& file, int length, int messages = 1) {
    std::ofstream out(file);
    out << "<Story>\n";
    for (int n = 0; n <= length; ++n) {
        out << "<Block GUID=\"" << BlockGuid(n) << "\">";
        for (int m = 0; m < messages; ++m) out << "<Item Type=\"Text\" Text=\"m\"/>";
        if (n < length)
            out << "<Item Type=\"Select\" Select1=\"a1\" Select2=\"a2\" Block1=\"" << BlockGuid(n + 1) << "\" Block2=\""
                << BlockGuid(n + 1) << "\"/>";
        out << "</Block>\n";
    }
    out << "</Story>\n";
}

// The app on a story of the benchmark's, restored from a record, in the running conversation.
class Conversation {
public:
    Conversation(const std::string& name, const std::function<void(const fs::path&)>& writeStory,
                 const game::PlayerData& record) {
        dir = fs::temp_directory_path() / ("relay-bench-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeStory(dir / "story.xml");
        WriteTerms(dir / "terms.csv");
        game::SaveFile(dir).Save(record);
        relay::AppOptions o;
        o.Headless = true;
        o.Assets = std::getenv("RELAY_ASSETS") ? std::getenv("RELAY_ASSETS") : "build/bench/assets";
        o.DataDir = dir.string();
        o.Story = (dir / "story.xml").string();
        o.Terms = (dir / "terms.csv").string();
        o.Language = "English";
        app = std::make_unique<relay::RelayApp>(o);
        if (!app->Start().empty() || app->RunHeadless("", stderr) != 0) std::abort();
        target.Create(540, 960, nullptr);
        app->runtime().SetDrawCallback([this](engine::Scene& scene) { target.Draw(scene, {0, 0, 0, 1}); });
        for (int i = 0; i < 60 * 20 && game().GameAction->Name() != std::string("MainAction"); ++i) Frame();
    }
    ~Conversation() {
        app->Stop();
        fs::remove_all(dir);
    }
    void Frame(float dt = 1.0f / 60.0f) { app->runtime().RunFrame(dt, {}); }
    game::Game& game() { return *game::Game::Instance(); }

    fs::path dir;
    std::unique_ptr<relay::RelayApp> app;
    engine::OffscreenTarget target;
};

game::PlayerData RecordAt(std::vector<int> blocks, int currentIndex) {
    game::PlayerData p;
    for (int b : blocks) p.History.push_back(*engine::Guid::Parse(BlockGuid(b)));
    p.CurrentIndex = currentIndex;
    p.Language = "English";
    return p;
}

void BM_ConversationFrame(benchmark::State& state) {
    const int messages = static_cast<int>(state.range(0));
    Conversation c("frame", [messages](const fs::path& f) { WriteLongStory(f, messages); },
                   RecordAt({0, 1}, messages - 2));
    c.Frame();
    for (auto _ : state) c.Frame();
    state.counters["items"] = static_cast<double>(c.game().Items().size());
}
BENCHMARK(BM_ConversationFrame)->Arg(100)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// Re-answers the first choice at the ending: 1,000 items go. Untimed between rewinds: the other
// branch plays to its ending.
void BM_RewindRemoving1000Items(benchmark::State& state) {
    Conversation c("rewind", [](const fs::path& f) { WriteLongStory(f, 999); }, RecordAt({0, 1}, 1000));
    int answer = 2;
    for (auto _ : state) {
        game::BlockItem& choice = c.game().Items()[1].BlockItem();
        c.game().Select(choice, answer);
        for (int i = 0; i < 6; ++i) c.Frame(0.1f);
        state.PauseTiming();
        for (int i = 0; i < 2000 && !c.game().IsEnd(); ++i) c.Frame(10.0f);
        answer = 3 - answer;
        state.ResumeTiming();
    }
    state.counters["removed"] = 1000;
}
BENCHMARK(BM_RewindRemoving1000Items)->Iterations(4)->Unit(benchmark::kMillisecond);

void BM_RebuildOf1000EntryHistory(benchmark::State& state) {
    std::vector<int> history;
    for (int n = 0; n < 1000; ++n) history.push_back(n);
    Conversation c("rebuild", [](const fs::path& f) { WriteChainStory(f, 1000); }, RecordAt(history, 2));
    for (auto _ : state) {
        c.game().Load();
        state.PauseTiming();
        c.Frame(); // the old feed's objects go at the end of a frame
        state.ResumeTiming();
    }
    state.counters["items"] = static_cast<double>(c.game().Items().size());
}
BENCHMARK(BM_RebuildOf1000EntryHistory)->Unit(benchmark::kMillisecond);

// A start from a long record (a history of 5,000 entries, each block showing messages and a
// choice: one message for 10,000 items, nine for 50,000): the app's start until its first frame is
// drawn (the scene, the story, the record, the feed's newest items), then the frames in which
// the older items fill in above them, each drawn.
void BM_RebuildFillingFromTheEnd(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0)), entries = 5000, messages = items / entries - 1;
    std::vector<int> history;
    for (int n = 0; n < entries; ++n) history.push_back(n);
    Conversation c("rebuild" + std::to_string(items), [&](const fs::path& f) { WriteChainStory(f, entries, messages); },
                   RecordAt(history, messages + 1));
    c.app->Stop();
    double firstFrameMs = 0, startMs = 0, slowestFillFrameMs = 0, wholeMs = 0, fillFrames = 0;
    using Clock = std::chrono::steady_clock;
    auto msSince = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        if (!c.app->Start().empty()) std::abort();
        c.app->runtime().SetDrawCallback([&](engine::Scene& scene) { c.target.Draw(scene, {0, 0, 0, 1}); });
        Clock::time_point first = Clock::now();
        if (!c.app->RunFirstFrame(1.0f / 60.0f).empty()) std::abort();
        firstFrameMs += msSince(first);
        startMs += msSince(start);
        while (c.game().IsFeedFilling()) {
            Clock::time_point frame = Clock::now();
            c.Frame();
            slowestFillFrameMs = std::max(slowestFillFrameMs, msSince(frame));
            ++fillFrames;
        }
        wholeMs += msSince(start);
        state.SetIterationTime(msSince(start) / 1000.0);
        state.counters["items"] = static_cast<double>(c.game().Items().size());
        c.app->Stop();
    }
    c.app->Start();
    double rounds = static_cast<double>(state.iterations());
    state.counters["firstFrameMs"] = firstFrameMs / rounds;
    state.counters["startMs"] = startMs / rounds;
    state.counters["slowestFillFrameMs"] = slowestFillFrameMs;
    state.counters["fillFrames"] = fillFrames / rounds;
    state.counters["wholeMs"] = wholeMs / rounds;
}
BENCHMARK(BM_RebuildFillingFromTheEnd)->Arg(10000)->Arg(50000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Six hours of story time played without a pause (frames of a quarter second): every choice
// answered when it is asked, and at each ending the first choice answered again, so the feed is
// cut back to its start and plays on. The heap in use is read at the same moment of each round,
// two seconds after the rewind; the rounds of the last ten minutes beside those of the first ten.
void BM_SixHourSession(benchmark::State& state) {
    constexpr float Step = 0.25f;
    constexpr double Minutes = 60, Hours = 6 * 60 * Minutes;
    Conversation c("session", [](const fs::path& f) { WriteChainStory(f, 8, 3); }, RecordAt({0}, 0));
    c.app->runtime().SetDrawCallback(nullptr); // the heap is the question, not the drawing
    engine::ScenarioRunner runner(*c.app);
    double firstMiB = 0, lastMiB = 0, peakMiB = 0;
    int firstRounds = 0, lastRounds = 0, rounds = 0;
    for (auto _ : state) {
        int answer = 1;
        double clock = 0, sampleAt = -1;
        while (clock < Hours) {
            c.Frame(Step);
            clock += Step;
            game::Game& g = c.game();
            if (g.IsEnd()) {
                g.Select(g.Items()[3].BlockItem(), answer = 3 - answer); // the first block's choice
                sampleAt = clock + 2;
                ++rounds;
            } else if (g.Walk()->IsWaitingForAnswer()) {
                runner.Run(answer == 1 ? "answer 1" : "answer 2", stderr); // presses the button
            }
            if (sampleAt < 0 || clock < sampleAt) continue;
            sampleAt = -1;
            double mib = static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
            peakMiB = std::max(peakMiB, mib);
            if (clock < 10 * Minutes) firstMiB += mib, ++firstRounds;
            if (clock > Hours - 10 * Minutes) lastMiB += mib, ++lastRounds;
        }
    }
    state.counters["firstTenMinutesMiB"] = firstRounds ? firstMiB / firstRounds : 0;
    state.counters["lastTenMinutesMiB"] = lastRounds ? lastMiB / lastRounds : 0;
    state.counters["peakMiB"] = peakMiB;
    state.counters["rounds"] = rounds;
}
BENCHMARK(BM_SixHourSession)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
