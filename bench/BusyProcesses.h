#pragma once
// Other programs busy on the machine while a benchmark runs: N processes of bench/busy_loop.cpp
// (found beside the benchmark), each spinning as `stress --cpu N` does, from Start until Stop or
// the object's end. They are programs of their own, not forks of the benchmark, whose memory a
// fork would share until written (every page the benchmark then wrote would be copied in its
// frame). A busy process dies with the benchmark, so one that fails or crashes leaves none behind.
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

class BusyProcesses {
public:
    BusyProcesses() = default;
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;
    ~BusyProcesses() { Stop(); }

    // Returns false when a process could not be started (those started keep running until Stop).
    bool Start(int count) {
        std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "busy_loop").string();
        std::string parent = std::to_string(getpid());
        for (int i = 0; i < count; ++i) {
            char* argv[] = {program.data(), parent.data(), nullptr};
            pid_t child = 0;
            if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
            children.push_back(child);
        }
        return true;
    }

    void Stop() {
        for (pid_t child : children) kill(child, SIGKILL);
        for (pid_t child : children) waitpid(child, nullptr, 0);
        children.clear();
    }

private:
    std::vector<pid_t> children;
};

} // namespace bench
