// A process saving in a loop is killed at random moments; after each kill the save file reads
// as the record saved last or the one being saved, never anything else (the atomic write:
// temporary file, flush, rename, flush of the folder).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "game/progress/SaveFile.h"

namespace {

namespace fs = std::filesystem;

game::PlayerData Record(int64_t number) {
    game::PlayerData player;
    // A long history, so that a kill often lands inside a write.
    for (int i = 0; i < 400; ++i) player.History.push_back(*engine::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e"));
    player.TimeDelta = number;
    player.Language = "English";
    return player;
}

// Saves records 1, 2, 3, ... for ever, telling `done` the number of each save that completed.
[[noreturn]] void SaveForever(const fs::path& folder, int done, int64_t first) {
    game::SaveFile file(folder);
    for (int64_t n = first;; ++n) {
        if (!file.Save(Record(n)).Ok) _exit(3);
        if (::write(done, &n, sizeof n) != sizeof n) _exit(4);
    }
}

TEST(SaveCrash, KilledMidSaveLeavesThePreviousOrTheNewRecord) {
    const fs::path folder = fs::temp_directory_path() / ("relay-crash-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayMs(2, 40);
    int64_t lastDone = 0;
    for (int kill = 0; kill < 40; ++kill) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            SaveForever(folder, pipeEnds[1], lastDone + 1);
        }
        ::close(pipeEnds[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process failed by itself, status " << WEXITSTATUS(status);
        for (int64_t n; ::read(pipeEnds[0], &n, sizeof n) == sizeof n;) lastDone = n;
        ::close(pipeEnds[0]);

        game::LoadResult loaded = game::SaveFile(folder).Load();
        if (lastDone == 0 && loaded.Status == game::LoadStatus::Missing) continue; // killed before the first save
        ASSERT_EQ(loaded.Status, game::LoadStatus::Loaded) << "kill " << kill << ": " << loaded.Error;
        int64_t found = loaded.Player->TimeDelta;
        EXPECT_TRUE(found == lastDone || found == lastDone + 1)
            << "kill " << kill << ": the file holds record " << found << ", the last save done was " << lastDone;
        EXPECT_EQ(loaded.Player->History.size(), 400u);
        lastDone = found;
    }
    EXPECT_FALSE(fs::exists(folder / "save.dat.unreadable")) << "no kill ever left an unreadable file";
    fs::remove_all(folder);
}

} // namespace
