/*
 * Appends queued lines to the outbox file and keeps in memory what did not get there. Append
 * queues the line, then WritePending sends the whole queue in one buffer, and ForgetWrittenLines
 * removes the lines that the byte count covers. isLineCut carries over to the next write whether a
 * newline must come first.
 */
#include "engine/analytics/detail/EventOutbox.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace engine::detail {

namespace {

// Writes as much as it can; returns the number of bytes written.
size_t WriteAsMuchAsPossible(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before it wrote anything, so it is tried again; other
        // errors end the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

} // namespace

bool EventOutbox::Append(std::string line) {
    Queue(std::move(line));
    WritePending();
    return pending.empty();
}

void EventOutbox::Queue(std::string line) {
    if (pending.size() == MaxPending) {
        pending.pop_front();
        ++dropped;
    }
    pending.push_back(std::move(line));
}

void EventOutbox::WritePending() {
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string bytes = isLineCut ? "\n" : "";
    size_t separatorSize = bytes.size();
    for (const std::string& line : pending) bytes += line;
    size_t written = WriteAsMuchAsPossible(fd, bytes);
    ::close(fd);
    if (written < separatorSize) return; // still inside the cut line
    isLineCut = false;
    ForgetWrittenLines(written - separatorSize);
}

void EventOutbox::ForgetWrittenLines(size_t bytesWritten) {
    // With lines of 10 and 20 bytes and 15 written, the first is removed and 5 bytes are left
    // over. The second stays queued and is later written again in full, after a newline.
    while (!pending.empty() && bytesWritten >= pending.front().size()) {
        bytesWritten -= pending.front().size();
        pending.pop_front();
    }
    isLineCut = bytesWritten > 0;
}

} // namespace engine::detail
