/*
 * Hands records from the game's thread to a worker through a single pending slot, and brings the
 * outcomes back through a queue. One mutex guards the slot, both flags and the queue; one
 * condition variable wakes the worker for work and Flush for idleness.
 */
#include "game/progress/SaveWriter.h"

#include "engine/core/WorkerThreads.h"
#include "game/progress/AnswerLog.h"

namespace game {

SaveWriter::SaveWriter(std::filesystem::path folder) : folder(std::move(folder)) {
    // Started in the body, once every member that Work uses has been constructed.
    if constexpr (engine::HasWorkerThreads) worker = std::thread([this] { Work(); });
}

SaveWriter::~SaveWriter() {
    Flush();
    {
        std::lock_guard lock(mutex);
        isStopping = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
}

SaveResult SaveWriter::WriteNow(const std::filesystem::path& folder, const PlayerData& player,
                                const std::vector<int>& answers) {
    SaveResult result = SaveFile(folder).Save(player);
    if (result.Ok) AnswerLog(folder).Save(player.History, answers);
    return result;
}

void SaveWriter::Submit(const PlayerData& player, const std::vector<int>& answers) {
    if (!worker.joinable()) {
        SaveResult result = WriteNow(folder, player, answers);
        std::lock_guard lock(mutex);
        results.push_back(std::move(result));
        return;
    }
    {
        std::lock_guard lock(mutex);
        pending = Pending{player, answers};
    }
    changed.notify_all();
}

std::optional<SaveResult> SaveWriter::TakeResult() {
    std::lock_guard lock(mutex);
    if (results.empty()) return std::nullopt;
    SaveResult result = std::move(results.front());
    results.pop_front();
    return result;
}

void SaveWriter::Flush() {
    std::unique_lock lock(mutex);
    // Without a worker nothing is ever pending, so this returns at once.
    changed.wait(lock, [this] { return !pending && !isWriting; });
}

void SaveWriter::Work() {
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return pending || isStopping; });
        // Stopping ends the loop only when the slot is empty; a save still pending is written
        // first.
        if (!pending) return;
        Pending save = std::move(*pending);
        pending.reset();
        // Set before unlocking: the slot is already empty, so without this flag Flush would return
        // in the middle of the write.
        isWriting = true;
        lock.unlock();
        SaveResult result = WriteNow(folder, save.Player, save.Answers);
        lock.lock();
        results.push_back(std::move(result));
        isWriting = false;
        changed.notify_all();
    }
}

} // namespace game
