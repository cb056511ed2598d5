#pragma once
// Writes the player's record on a thread of its own, so a frame that saves never waits for the
// disk. A save handed over while another is being written waits behind it; a newer one replaces
// a save that has not started (only the newest record matters). Results come back through
// TakeResult, on the game's thread, in the order the writes ended. Flush waits until every save
// handed over is written. Without worker threads (the browser build) the save is written at once.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/Guid.h"
#include "game/progress/PlayerData.h"
#include "game/progress/SaveFile.h"

namespace game {

class SaveWriter {
public:
    explicit SaveWriter(std::filesystem::path folder);
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    void Submit(const PlayerData& player, const std::vector<int>& answers);
    std::optional<SaveResult> TakeResult();
    void Flush();

    // The save and its answers written now, on the caller's thread.
    static SaveResult WriteNow(const std::filesystem::path& folder, const PlayerData& player,
                               const std::vector<int>& answers);

private:
    struct Pending {
        PlayerData Player;
        std::vector<int> Answers;
    };
    void Work();

    std::filesystem::path folder;
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Pending> pending;
    std::deque<SaveResult> results;
    bool isWriting = false;
    bool isStopping = false;
    std::thread worker;
};

} // namespace game
