#pragma once
// The outbox file of the analytics reporter. Each Append opens the file for appending, writes
// every line still pending and then the new one, and closes it, so a line that has been written
// survives a crash of the app. When the file cannot be written the lines wait in memory and go
// out with the next Append; at most MaxPending wait, the oldest are dropped first (the gap shows
// in the lines' "seq"). If a write stops in the middle of a line, the next write starts on a new
// line, so the cut line stands alone and a reader skips it as not valid JSON.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>

namespace engine::detail {

class EventOutbox {
public:
    static constexpr size_t MaxPending = 1000;

    explicit EventOutbox(std::filesystem::path file) : file(std::move(file)) {}

    // Queues a whole line (ending in '\n') and writes what is pending. Returns true when
    // nothing is left pending.
    bool Append(std::string line);

    size_t PendingCount() const { return pending.size(); }
    uint64_t DroppedCount() const { return dropped; }
    const std::filesystem::path& File() const { return file; }

private:
    void Queue(std::string line);
    void WritePending();
    void ForgetWrittenLines(size_t bytesWritten);

    std::filesystem::path file;
    std::deque<std::string> pending;
    uint64_t dropped = 0;
    bool isLineCut = false; // the file ends inside a line from a failed write
};

} // namespace engine::detail
