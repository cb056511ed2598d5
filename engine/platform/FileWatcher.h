#pragma once
// Watches a few files for changes on disk: rewritten in place, created, deleted, or replaced by
// a rename (how many editors save). On Linux it listens through inotify on the files' folders;
// where inotify cannot be had (or when asked to), it compares each file's size and modification
// time every PollInterval instead. It owns no thread: a caller's thread blocks in Wait(), and
// any other thread may call Interrupt() to end that wait at once (to shut down, say).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine {

class FileWatcher {
public:
    static constexpr std::chrono::milliseconds PollInterval{200};

    explicit FileWatcher(std::vector<std::filesystem::path> files, bool isPollingForced = false);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    // Blocks until at least one watched file changed, `timeout` passed or Interrupt() was called;
    // returns the watched files that changed (each once, as given), empty otherwise.
    std::vector<std::filesystem::path> Wait(std::chrono::milliseconds timeout);
    // Ends the current (or the next) Wait() early.
    void Interrupt();

    bool IsPolling() const { return notifyFd < 0; }

private:
    struct FileState {
        bool Exists = false;
        std::filesystem::file_time_type Written{};
        std::uintmax_t Size = 0;
        bool operator==(const FileState&) const = default;
    };
    struct Folder {
        int Watch = -1;
        std::filesystem::path Path;
    };

    void StartNotify();
    std::vector<std::filesystem::path> ReadNotifications();
    std::vector<std::filesystem::path> CompareStates();
    static FileState StateOf(const std::filesystem::path& file);
    void DrainWakeups();

    std::vector<std::filesystem::path> files;   // as given
    std::vector<std::filesystem::path> absolute; // the same files, absolute
    std::vector<FileState> states;              // for polling
    std::vector<Folder> folders;
    int notifyFd = -1;
    int wakeRead = -1, wakeWrite = -1;
};

} // namespace engine
