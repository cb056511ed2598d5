// Saving and loading a player record with 10,000 history entries: encoding and decoding in
// memory, and the whole round through a file (atomic write, read back) in a temporary folder.
// ReadGraph also counts the heap the reader's graph holds (glibc's count of bytes in use, with
// the graph alive, less before): per entry, and over the file's own size as the baseline.
// SaveByHistory/N: the save of an answer at N history entries beside writing the same bytes,
// taken in turns in one loop so both see the same machine: saveMs (SaveFile::Save) beside
// writeMs (the file's bytes written atomically), and encodeMs (the record encoded in memory)
// beside copyMs (the same bytes appended to an empty buffer).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/serialization/NrbfReader.h"
#include "game/progress/PlayerDataCodec.h"
#include "engine/io/FileIO.h"
#include "game/progress/SaveFile.h"

namespace {

constexpr int HistoryLength = 10'000;

game::PlayerData PlayerWithHistory(int length) {
    game::PlayerData record;
    for (int i = 0; i < length; ++i) {
        std::array<uint8_t, 16> bytes{};
        for (int b = 0; b < 16; ++b) bytes[b] = static_cast<uint8_t>((i * 2654435761u) >> (b % 4 * 8)) ^ static_cast<uint8_t>(b);
        record.History.push_back(engine::Guid(bytes));
    }
    record.Language = "English";
    record.CurrentIndex = 3;
    return record;
}

const game::PlayerData& LongPlayer() {
    static const game::PlayerData player = PlayerWithHistory(HistoryLength);
    return player;
}

std::filesystem::path BenchFolder() {
    return std::filesystem::temp_directory_path() / ("relay-save-bench-" + std::to_string(::getpid()));
}

void Encode(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> file = game::PlayerDataCodec::Encode(LongPlayer());
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["FileBytes"] = static_cast<double>(bytes);
}
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);

void Decode(benchmark::State& state) {
    const std::vector<uint8_t> file = game::PlayerDataCodec::Encode(LongPlayer());
    for (auto _ : state) {
        game::PlayerDataDecodeResult decoded = game::PlayerDataCodec::Decode(file);
        if (!decoded.Player) state.SkipWithError(decoded.Error.c_str());
        benchmark::DoNotOptimize(decoded.Player->History.data());
    }
}
BENCHMARK(Decode)->Unit(benchmark::kMillisecond);

void ReadGraph(benchmark::State& state) {
    const std::vector<uint8_t> file = game::PlayerDataCodec::Encode(LongPlayer());
    size_t held = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        engine::NrbfReadResult read = engine::NrbfReader::Read(file, game::PlayerDataCodec::Limits);
        held = mallinfo2().uordblks - before;
        if (!read.Graph) state.SkipWithError(read.Error.c_str());
        benchmark::DoNotOptimize(read.Graph->Root());
    }
    state.counters["GraphBytesPerEntry"] = static_cast<double>(held) / HistoryLength;
    state.counters["GraphOverFile"] = static_cast<double>(held) / static_cast<double>(file.size());
}
BENCHMARK(ReadGraph)->Unit(benchmark::kMillisecond);

void SaveToFile(benchmark::State& state) {
    game::SaveFile save(BenchFolder());
    for (auto _ : state) {
        game::SaveResult result = save.Save(LongPlayer());
        if (!result.Ok) state.SkipWithError(result.Error.c_str());
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(SaveToFile)->Unit(benchmark::kMillisecond);

void LoadFromFile(benchmark::State& state) {
    game::SaveFile save(BenchFolder());
    save.Save(LongPlayer());
    for (auto _ : state) {
        game::LoadResult loaded = save.Load();
        if (!loaded.Player) state.SkipWithError(loaded.Error.c_str());
        benchmark::DoNotOptimize(loaded.Player->History.data());
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(LoadFromFile)->Unit(benchmark::kMillisecond);

template <class Step>
double SecondsOf(Step step) {
    auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SaveByHistory(benchmark::State& state) {
    const game::PlayerData player = PlayerWithHistory(static_cast<int>(state.range(0)));
    const std::filesystem::path folder = BenchFolder();
    game::SaveFile save(folder);
    const std::vector<uint8_t> bytes = game::PlayerDataCodec::Encode(player);
    const std::filesystem::path raw = folder / "raw.dat";
    double saving = 0, writing = 0, encoding = 0, copying = 0;
    for (auto _ : state) {
        saving += SecondsOf([&] {
            if (!save.Save(player).Ok) state.SkipWithError("the save failed");
        });
        writing += SecondsOf([&] {
            if (!engine::WriteFileAtomically(raw, bytes.data(), bytes.size()).Ok) state.SkipWithError("the write failed");
        });
        encoding += SecondsOf([&] { benchmark::DoNotOptimize(game::PlayerDataCodec::Encode(player).data()); });
        copying += SecondsOf([&] {
            std::vector<uint8_t> copy;
            copy.insert(copy.end(), bytes.begin(), bytes.end());
            benchmark::DoNotOptimize(copy.data());
        });
    }
    double rounds = static_cast<double>(state.iterations());
    state.counters["saveMs"] = saving * 1e3 / rounds;
    state.counters["writeMs"] = writing * 1e3 / rounds;
    state.counters["encodeMs"] = encoding * 1e3 / rounds;
    state.counters["copyMs"] = copying * 1e3 / rounds;
    state.counters["FileBytes"] = static_cast<double>(bytes.size());
    std::filesystem::remove_all(folder);
}
BENCHMARK(SaveByHistory)->Arg(10)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
