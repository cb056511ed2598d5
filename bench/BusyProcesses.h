#pragma once
// Other programs busy on the machine while a benchmark runs: N child processes, each spinning on
// arithmetic as `stress --cpu N` does, from Start until Stop or the object's end. A child is
// killed with the benchmark too (PR_SET_PDEATHSIG), so a benchmark that fails or crashes leaves
// no spinner behind.
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <vector>

namespace bench {

class BusyProcesses {
public:
    BusyProcesses() = default;
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;
    ~BusyProcesses() { Stop(); }

    // Returns false when a process could not be started (those started keep running until Stop).
    bool Start(int count) {
        const pid_t parent = getpid();
        for (int i = 0; i < count; ++i) {
            pid_t child = fork();
            if (child < 0) return false;
            if (child == 0) Spin(parent);
            children.push_back(child);
        }
        return true;
    }

    void Stop() {
        for (pid_t child : children) kill(child, SIGKILL);
        for (pid_t child : children) waitpid(child, nullptr, 0);
        children.clear();
    }

    size_t running() const { return children.size(); }

private:
    // The child: only calls that are safe after a fork of a program with threads.
    [[noreturn]] static void Spin(pid_t parent) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(0); // the benchmark ended before the line above
        volatile double sink = 0;
        for (double x = 1;; x += 1) sink = sink + std::sqrt(x);
    }

    std::vector<pid_t> children;
};

} // namespace bench
