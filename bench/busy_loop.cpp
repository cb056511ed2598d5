// One of the busy processes a benchmark runs beside itself (bench/BusyProcesses.h): spins on
// arithmetic, as `stress --cpu` does, until killed. Its argument is the benchmark's process id:
// it dies with that process (PR_SET_PDEATHSIG), and exits at once if that one is already gone.
#include <sys/prctl.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != static_cast<pid_t>(std::atol(argv[1]))) return 0;
    volatile double sink = 0;
    for (double x = 1;; x += 1) sink = sink + std::sqrt(x);
}
