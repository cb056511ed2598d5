/*
 * Waits on two descriptors in one poll call: a pipe that Interrupt writes to, and an inotify
 * descriptor that reports changes in the files' folders. Without inotify, the same loop wakes at
 * intervals and compares each file with its last recorded state. Events and states are matched
 * through the absolute paths, while results carry the paths as given, so the path and state lists
 * share one index.
 */
#include "engine/platform/FileWatcher.h"

#include <fcntl.h>
#include <poll.h>
#ifndef __EMSCRIPTEN__ // the browser has no inotify: the watcher polls there
#include <sys/inotify.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <array>

namespace engine {

namespace {
#ifndef __EMSCRIPTEN__
// The watches sit on folders, so a file replaced by rename appears as IN_MOVED_TO under its own
// name. A rewrite in place counts once the writer closes the file, not at each write.
constexpr uint32_t FileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_ATTRIB;
#endif

// The normal form matters because event paths are compared with it by spelling: "a/../b.txt" must
// become "b.txt" under the current folder to match.
std::filesystem::path Absolute(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(file, ec);
    return ec ? file : path.lexically_normal();
}
} // namespace

FileWatcher::FileWatcher(std::vector<std::filesystem::path> watched, bool isPollingForced) : files(std::move(watched)) {
    for (const auto& file : files) absolute.push_back(Absolute(file));
    for (const auto& file : absolute) states.push_back(StateOf(file));
    int pipeEnds[2];
    // If this fails, both ends stay -1: Interrupt then does nothing, and poll skips the negative
    // descriptor.
    if (pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead = pipeEnds[0];
        wakeWrite = pipeEnds[1];
    }
    if (!isPollingForced) StartNotify();
}

FileWatcher::~FileWatcher() {
    for (int fd : {notifyFd, wakeRead, wakeWrite})
        if (fd >= 0) close(fd);
}

void FileWatcher::StartNotify() {
#ifndef __EMSCRIPTEN__
    notifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notifyFd < 0) return;
    for (const auto& file : absolute) {
        std::filesystem::path folder = file.parent_path();
        if (std::any_of(folders.begin(), folders.end(), [&](const Folder& f) { return f.Path == folder; })) continue;
        int watch = inotify_add_watch(notifyFd, folder.c_str(), FileEvents);
        if (watch < 0) { // a folder that cannot be watched: fall back to polling for all
            close(notifyFd);
            notifyFd = -1;
            folders.clear();
            return;
        }
        folders.push_back({watch, folder});
    }
#endif
}

void FileWatcher::Interrupt() {
    if (wakeWrite < 0) return;
    char byte = 1;
    // The byte stays in the pipe until a Wait drains it, so an interrupt sent between waits is
    // kept. A write refused by a full pipe loses nothing, since a wakeup is already pending.
    [[maybe_unused]] ssize_t written = write(wakeWrite, &byte, 1);
}

void FileWatcher::DrainWakeups() {
    std::array<char, 64> bytes;
    // Ends when the non-blocking read finds the pipe empty, so several interrupts end just one
    // wait.
    while (wakeRead >= 0 && read(wakeRead, bytes.data(), bytes.size()) > 0) {
    }
}

std::vector<std::filesystem::path> FileWatcher::Wait(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        std::chrono::milliseconds slice = IsPolling() ? std::min(left, PollInterval) : left;
        std::array<pollfd, 2> fds{pollfd{wakeRead, POLLIN, 0}, pollfd{notifyFd, POLLIN, 0}};
        int ready = poll(fds.data(), IsPolling() ? 1 : 2, static_cast<int>(slice.count()));
        // An interrupt wins over changes seen at the same moment; those stay queued or unequal to
        // the stored state for the next Wait.
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            DrainWakeups();
            return {};
        }
        std::vector<std::filesystem::path> changed = IsPolling() ? CompareStates() : ReadNotifications();
        // `left` was measured before the poll, so a 500 ms polling wait sleeps about 200, 200 and
        // 100 ms, then looks once more with nothing left.
        if (!changed.empty() || left.count() == 0) return changed;
    }
}

std::vector<std::filesystem::path> FileWatcher::ReadNotifications() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    // Flags gather repeated events, so one save that raises several reports its file once.
    std::vector<bool> isChanged(files.size(), false);
    alignas(inotify_event) std::array<char, 4096> buffer;
    ssize_t length;
    while ((length = read(notifyFd, buffer.data(), buffer.size())) > 0) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0) continue;
            auto folder = std::find_if(folders.begin(), folders.end(), [&](const Folder& f) { return f.Watch == event->wd; });
            if (folder == folders.end()) continue;
            std::filesystem::path path = folder->Path / event->name;
            for (size_t i = 0; i < absolute.size(); ++i)
                if (absolute[i] == path) isChanged[i] = true;
        }
    }
    std::vector<std::filesystem::path> changed;
    for (size_t i = 0; i < files.size(); ++i)
        if (isChanged[i]) changed.push_back(files[i]);
    return changed;
#endif
}

std::vector<std::filesystem::path> FileWatcher::CompareStates() {
    std::vector<std::filesystem::path> changed;
    for (size_t i = 0; i < files.size(); ++i) {
        FileState now = StateOf(absolute[i]);
        // Storing the new state is what keeps a change from being reported again.
        if (now == states[i]) continue;
        states[i] = now;
        changed.push_back(files[i]);
    }
    return changed;
}

FileWatcher::FileState FileWatcher::StateOf(const std::filesystem::path& file) {
    std::error_code ec;
    FileState state;
    state.Written = std::filesystem::last_write_time(file, ec);
    // A missing file yields the default state, so it equals itself between looks and differs once
    // created.
    if (ec) return {};
    state.Size = std::filesystem::file_size(file, ec);
    state.Exists = !ec;
    return state;
}

} // namespace engine
