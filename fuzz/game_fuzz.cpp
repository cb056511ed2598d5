// The whole game, driven by the fuzzer: from its bytes a small story (blocks of texts, waits,
// choices between blocks, endings), a save file (a record naming blocks of that story, or raw
// bytes) and a run of player commands (taps anywhere, answers, answers again at an ending,
// drags, wheel turns, resizes, focus changes, restarts), played through the real frame loop
// with the headless runner. After each command the record must still describe the game:
// History names blocks of the story, CurrentBlock is the block History ends at, CurrentIndex
// lies within it, and the feed holds exactly the steps History and CurrentIndex say, in order.
// Any crash or broken rule aborts.
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RelayApp.h"
#include "engine/analytics/CrashReporter.h"
#include "engine/io/FileIO.h"
#include "engine/platform/ScenarioRunner.h"
#include "game/app/Game.h"
#include "game/progress/SaveFile.h"

namespace {

namespace fs = std::filesystem;

std::string BlockGuid(int index) {
    char text[40];
    std::snprintf(text, sizeof text, "30000000-0000-4000-8000-%012d", index + 1);
    return text;
}

// A story of 1 to 8 blocks; each has a few steps and ends in a choice, an ending or nothing.
std::string MakeStory(FuzzedDataProvider& in, int& blockCount) {
    blockCount = in.ConsumeIntegralInRange(1, 8);
    const char* texts[] = {"Quest/id00001", "Quest/id00002", "Quest/id00003", "Common/id_settings"};
    std::string xml = "<Story>\n";
    for (int b = 0; b < blockCount; ++b) {
        xml += "<Block GUID=\"" + BlockGuid(b) + "\">\n";
        int steps = in.ConsumeIntegralInRange(0, 4);
        for (int s = 0; s < steps; ++s) {
            if (in.ConsumeBool())
                xml += "<Item Type=\"Text\" Text=\"" + std::string(texts[in.ConsumeIntegralInRange(0, 3)]) + "\" Time=\"" +
                       std::to_string(in.ConsumeIntegralInRange(0, 30)) + "\"/>\n";
            else
                xml += "<Item Type=\"Wait\" Time=\"" + std::to_string(in.ConsumeIntegralInRange(0, 90)) + "\"/>\n";
        }
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            xml += "<Item Type=\"Select\" Select1=\"Quest/id00001\" Select2=\"Quest/id00002\" Block1=\"" +
                   BlockGuid(in.ConsumeIntegralInRange(0, blockCount - 1)) + "\" Block2=\"" +
                   BlockGuid(in.ConsumeIntegralInRange(0, blockCount - 1)) + "\"/>\n";
            break;
        case 1: xml += "<Item Type=\"Final\"/>\n"; break;
        default: break;
        }
        xml += "</Block>\n";
    }
    return xml + "</Story>\n";
}

void MakeSave(FuzzedDataProvider& in, const fs::path& data, int blockCount) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: return; // a first run
    case 1: {
        game::PlayerData p;
        int entries = in.ConsumeIntegralInRange(1, 12);
        for (int i = 0; i < entries; ++i)
            p.History.push_back(*engine::Guid::Parse(BlockGuid(in.ConsumeIntegralInRange(0, blockCount + 1))));
        p.CurrentIndex = in.ConsumeIntegralInRange(-2, 8);
        p.TimeDelta = in.ConsumeIntegral<int64_t>();
        p.ScrollToItem = in.ConsumeIntegralInRange(-1, 30);
        p.Language = in.ConsumeBool() ? "English" : "Russian";
        game::SaveFile(data).Save(p);
        return;
    }
    default: {
        std::string bytes = in.ConsumeRandomLengthString(512);
        engine::WriteFileAtomically(data / "save.dat", bytes);
    }
    }
}

std::string NextCommand(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 11)) {
    case 0: return "frames " + std::to_string(in.ConsumeIntegralInRange(1, 120));
    case 1: return "seconds " + std::to_string(in.ConsumeIntegralInRange(1, 40));
    case 2:
        return "tap " + std::to_string(in.ConsumeIntegralInRange(-50, 1130)) + " " +
               std::to_string(in.ConsumeIntegralInRange(-50, 1970));
    case 3: return "answer " + std::to_string(in.ConsumeIntegralInRange(1, 2));
    case 4:
        return "answer " + std::to_string(in.ConsumeIntegralInRange(1, 2)) + " " +
               std::to_string(in.ConsumeIntegralInRange(0, 40));
    case 5: return "drag " + std::to_string(in.ConsumeIntegralInRange(-3000, 3000));
    case 6: return "wheel " + std::to_string(in.ConsumeIntegralInRange(-10, 10));
    case 7:
        return "resize " + std::to_string(in.ConsumeIntegralInRange(1, 1600)) + " " +
               std::to_string(in.ConsumeIntegralInRange(1, 1600));
    case 8: return in.ConsumeBool() ? "focus lost" : "focus gained";
    case 9: return "restart";
    case 10: return "back";
    default: return "dt " + std::to_string(in.ConsumeIntegralInRange(1, 500) / 1000.0);
    }
}

[[noreturn]] void Broken(const char* rule) {
    std::fprintf(stderr, "game_fuzz: %s\n", rule);
    std::abort();
}

// Also hands fatal signals back to libFuzzer: the game's crash reporter takes them over each
// time the app starts.
void CheckRecord() {
    engine::CrashReporter::UninstallForTesting();
    game::Game* g = game::Game::Instance();
    if (!g || !g->LoadError().empty()) return;
    const game::PlayerData& p = g->Player();
    // Between a restart and the new app's first frame the record is not read yet.
    if (!g->CurrentBlock()) {
        if (!p.History.empty()) Broken("a History but no CurrentBlock");
        return;
    }
    if (p.History.empty()) Broken("a CurrentBlock but no History");
    for (const engine::Guid& entry : p.History)
        if (!g->Blocks().count(entry)) Broken("History names a block the story does not have");
    if (g->CurrentBlock()->Guid != p.History.back()) Broken("CurrentBlock is not the block History ends at");
    if (p.CurrentIndex < 0 || p.CurrentIndex > g->CurrentBlock()->Count()) Broken("CurrentIndex outside CurrentBlock");
    // The feed is the record: every step of each past block, then the steps of the current
    // block shown so far, in that order.
    size_t item = 0;
    const auto& items = g->Items();
    for (size_t entry = 0; entry < p.History.size(); ++entry) {
        const game::Block& block = g->Blocks().at(p.History[entry]);
        int shown = entry + 1 < p.History.size() ? block.Count() : p.CurrentIndex;
        for (int step = 0; step < shown; ++step, ++item)
            if (item >= items.size() || &items[item].BlockItem() != &block[step]) Broken("the feed is not what History says");
    }
    if (item != items.size()) Broken("the feed has items History does not account for");
}

// The shipped assets with every comic page a tiny picture. A first run opens the comic, and
// decoding its 2048 x 1152 pages took half of each input's time; the pages' pixels play no part
// in the rules checked here. Everything else is linked to the build's asset folder.
fs::path AssetsWithSmallComics() {
    const fs::path shipped = RELAY_FUZZ_ASSETS;
    const fs::path mirror = fs::temp_directory_path() / ("relay-game-fuzz-assets-" + std::to_string(::getpid()));
    fs::remove_all(mirror);
    for (auto entry = fs::recursive_directory_iterator(shipped); entry != fs::recursive_directory_iterator(); ++entry) {
        const fs::path inMirror = mirror / fs::relative(entry->path(), shipped);
        if (entry->is_directory()) {
            fs::create_directories(inMirror);
            continue;
        }
        const bool isComicPage = entry->path().parent_path().filename() == "comics" && entry->path().extension() == ".png";
        if (isComicPage) fs::copy_file(shipped / "art" / "feed" / "line.png", inMirror);
        else fs::create_symlink(entry->path(), inMirror);
    }
    return mirror;
}

fs::path& FuzzAssets() {
    static fs::path assets;
    return assets;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    FuzzAssets() = AssetsWithSmallComics();
    std::atexit([] { fs::remove_all(FuzzAssets()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider in(bytes, size);
    const fs::path folder = fs::temp_directory_path() / ("relay-game-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    int blockCount = 0;
    engine::WriteFileAtomically(folder / "story.xml", MakeStory(in, blockCount));
    MakeSave(in, folder / "data", blockCount);

    relay::AppOptions options;
    options.Headless = true;
    options.Assets = FuzzAssets().string();
    options.DataDir = (folder / "data").string();
    options.Story = (folder / "story.xml").string();
    options.Language = in.ConsumeBool() ? "English" : "Russian";
    {
        relay::RelayApp app(options);
        if (std::string error = app.Start(); !error.empty()) Broken(error.c_str()); // the assets always load
        FILE* quiet = std::fopen("/dev/null", "w");
        app.RunHeadless("", quiet);
        CheckRecord();
        engine::ScenarioRunner runner(app);
        // A tenth of a second a frame until the input sets another step: the frames, not the
        // story, were most of each input's time, and `dt` still reaches 1 ms to 0.5 s.
        runner.Run("dt 0.1", quiet);
        for (int i = 0; i < 24 && in.remaining_bytes() > 0; ++i) {
            runner.Run(NextCommand(in), quiet);
            CheckRecord();
        }
        app.Finish(0, quiet);
        std::fclose(quiet);
    }
    fs::remove_all(folder);
    return 0;
}
