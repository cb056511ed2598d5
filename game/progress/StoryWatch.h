#pragma once
// Watches the story script and the term table while the game runs (`relay --watch`) and reads
// them again whenever either changes on disk. The reading and parsing happen on a thread of its
// own, so no frame waits for them; the game takes the finished reading from its Update with
// Take(), which never blocks. Bursts of events (an editor writing a file in several steps) are
// let settle first, and a file whose bytes did not change is not read again.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/localization/TermTable.h"
#include "engine/platform/FileWatcher.h"
#include "game/story/StoryScript.h"

namespace game {

// One reading of both files: the story and the term table, or why they cannot be used.
struct StoryReading {
    std::optional<StoryScript> Script; // with the review blocks; set when Fault is empty
    std::optional<engine::TermTable> Terms;
    std::string Fault; // "file:line: fault", empty when both files read well
};

class StoryWatch {
public:
    // Quiet time after the last event before the files are read.
    static constexpr std::chrono::milliseconds SettleTime{30};

    StoryWatch(std::filesystem::path story, std::filesystem::path terms, bool isPollingForced = false);
    ~StoryWatch();
    StoryWatch(const StoryWatch&) = delete;
    StoryWatch& operator=(const StoryWatch&) = delete;

    // The newest reading not yet taken, if one is ready. Never blocks for long.
    std::optional<StoryReading> Take();
    // Blocks until a reading is ready to be taken, or `timeout` passed (the headless runner's
    // `reload`; never called from a frame). True when one is ready.
    bool WaitUntilReady(std::chrono::milliseconds timeout);

    // Reads and parses both files as the game does at start.
    static StoryReading Read(const std::filesystem::path& story, const std::filesystem::path& terms);

private:
    void Watch();
    void LetWritesSettle();
    bool HaveFilesChanged();

    std::filesystem::path story, terms;
    engine::FileWatcher watcher;
    std::string storyBytes, termsBytes; // as last read, by the watching thread only
    std::mutex mutex;
    std::condition_variable isReadyChanged;
    std::optional<StoryReading> ready;
    bool isStopping = false;
    std::thread thread;
};

} // namespace game
