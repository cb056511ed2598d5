// The relay program itself (built beside the tests, in the build folder the tests run in)
// answers SIGTERM and SIGINT during a headless run: it stops between frames, saves as closing
// does and exits with 128 + the signal.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/io/FileIO.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Ended {
    int Status = -1; // exit status, or -1 when the signal killed the process outright
    std::string Errors;
};

// Starts relay on a scenario that would run for hours, waits until it is playing (it writes a
// dump first), sends `signal` and waits for the end.
Ended SignalAHeadlessRun(const fs::path& folder, int signal) {
    const fs::path program = fs::current_path() / "relay";
    EXPECT_TRUE(fs::exists(program)) << program;
    fs::create_directories(folder / "data");
    const fs::path started = folder / "started.json";
    std::string scenario = "seconds 3\ndump " + started.string() + "\n";
    for (int i = 0; i < 50; ++i) scenario += "seconds 100000\n";
    EXPECT_TRUE(engine::WriteFileAtomically(folder / "scenario.txt", scenario).Ok);

    std::vector<std::string> args = {program.string(), "--headless", "--scenario", (folder / "scenario.txt").string(),
                                      "--data-dir", (folder / "data").string(), "--language", "English",
                                      "--assets", std::getenv("RELAY_ASSETS")};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string errPath = (folder / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    Ended ended;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) return ended;
    posix_spawn_file_actions_destroy(&actions);
    for (int i = 0; i < 600 && !fs::exists(started); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(started)) << "the run never started playing";
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ended.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended.Errors = engine::ReadTextFile(errPath).value_or("");
    return ended;
}

TEST(StopSignalProcess, HeadlessRunEndsCleanlyWithTheSignalsStatus) {
    struct Case {
        int Signal;
        int Status;
        const char* Name;
    };
    const Case cases[] = {{SIGTERM, 143, "SIGTERM"}, {SIGINT, 130, "SIGINT"}};
    for (const Case& c : cases) {
        const fs::path folder = fs::temp_directory_path() / ("relay-signal-" + std::to_string(::getpid()) + c.Name);
        fs::remove_all(folder);
        Ended ended = SignalAHeadlessRun(folder, c.Signal);
        EXPECT_EQ(ended.Status, c.Status) << c.Name << ": " << ended.Errors;
        EXPECT_NE(ended.Errors.find(std::string("stopped by ") + c.Name), std::string::npos) << ended.Errors;
        fs::remove_all(folder);
    }
}

} // namespace
