/*
 * Puts the crash reporter through its three outcomes: a requested test report, no report at all,
 * and a report left by a dying process. The reporter is reached through static calls, so its
 * installed state is shared by the whole process, and the fixture uninstalls it both before and
 * after each test. Reports go to a temporary folder named after the running test and are then read
 * back as text. The fatal signals are raised in forked children, which leaves the parent alive to
 * inspect the exit status and the file.
 */
#include "engine/analytics/CrashReporter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/analytics/detail/EventLine.h"
#include "engine/io/FileIO.h"

using engine::CrashReporter;

namespace {

class CrashReporterTest : public testing::Test {
protected:
    void SetUp() override {
        CrashReporter::UninstallForTesting();
        folder = std::filesystem::temp_directory_path() /
                 ("relay_crash_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        CrashReporter::UninstallForTesting();
        std::filesystem::remove_all(folder);
    }

    // Directory iteration gives no particular order, so callers use the count, or the sole entry
    // once they know there is just one.
    std::vector<std::filesystem::path> ReportFiles() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
        return files;
    }

    std::filesystem::path folder;
};

std::string ReadOrEmpty(const std::filesystem::path& path) { return engine::ReadTextFile(path).value_or(""); }

// The report's "time:" line must be the calendar form of its "unix-time:" line.
void ExpectConsistentTimes(const std::string& report) {
    std::smatch unix, iso;
    ASSERT_TRUE(std::regex_search(report, unix, std::regex(R"(\nunix-time: (\d+)\n)"))) << report;
    ASSERT_TRUE(std::regex_search(report, iso, std::regex(R"(\ntime: (\S+)\n)"))) << report;
    auto seconds = std::chrono::seconds(std::stoll(unix[1]));
    // The formatter adds milliseconds, which the report leaves out. The first 19 characters keep
    // the part up to the seconds, so "2024-05-01T09:30:00.000Z" becomes "2024-05-01T09:30:00Z".
    std::string expected = engine::detail::IsoUtcTime(std::chrono::system_clock::time_point(seconds));
    EXPECT_EQ(iso[1], expected.substr(0, 19) + "Z");
}

} // namespace

TEST_F(CrashReporterTest, TestCrashWritesAMarkedReportAndTheAppGoesOn) {
    ASSERT_TRUE(CrashReporter::Install(folder));
    auto first = CrashReporter::TestCrash();
    auto second = CrashReporter::TestCrash();

    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.parent_path(), folder);
    EXPECT_TRUE(std::regex_match(first.filename().string(), std::regex(R"(crash-test-\d+\.txt)"))) << first;
    EXPECT_NE(first, second) << "a second report in the same second must not replace the first";
    EXPECT_EQ(ReportFiles().size(), 2u);

    std::string report = ReadOrEmpty(first);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix check.
    EXPECT_EQ(report.rfind("Relay crash report\nkind: test\nsignal: none\n", 0), 0u) << report;
    EXPECT_NE(report.find("\nbacktrace:\n"), std::string::npos);
    // At least three consecutive lines must end in a bracketed hexadecimal address, so an empty or
    // one-line backtrace fails.
    EXPECT_TRUE(std::regex_search(report, std::regex(R"(\nbacktrace:\n(.*\[0x[0-9a-f]+\]\n){3,})"))) << "frames:\n" << report;
    EXPECT_TRUE(report.ends_with("\nend of report\n"));
    ExpectConsistentTimes(report);
}

TEST_F(CrashReporterTest, WritesNothingWithoutAUsableFolder) {
    EXPECT_TRUE(CrashReporter::TestCrash().empty()) << "not installed";
    EXPECT_FALSE(CrashReporter::Install(""));
    EXPECT_FALSE(CrashReporter::Install(folder / std::string(5000, 'x'))) << "too long for the handler's buffer";
    EXPECT_FALSE(CrashReporter::IsInstalled());

    // The folder "gone" is never created. Installing still succeeds, and the missing folder shows
    // up only as an empty path when a report is asked for.
    ASSERT_TRUE(CrashReporter::Install(folder / "gone"));
    EXPECT_TRUE(CrashReporter::TestCrash().empty()) << "a folder that cannot be written gives no report, no failure";
}

TEST_F(CrashReporterTest, AFatalSignalLeavesAReportAndStillEndsTheProcess) {
    ASSERT_TRUE(CrashReporter::Install(folder));
    const std::vector<std::pair<int, const char*>> signals{
        {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGFPE, "SIGFPE"}, {SIGILL, "SIGILL"}, {SIGBUS, "SIGBUS"}};
    int tested = 0;
    for (const auto& [signal, name] : signals) {
        SCOPED_TRACE(name);
        if (!CrashReporter::HandlesSignal(signal)) continue; // left to AddressSanitizer in this build
        // Each signal starts with an empty folder, because the check below expects exactly one
        // file.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);

        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A core size limit of zero keeps the deliberate crashes from leaving core dumps
            // behind.
            rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            // The child inherited the installed handlers through fork, so this runs the same
            // handler the parent set up.
            raise(signal);
            _exit(0); // not reached when the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must die of the very signal it raised. A handler that wrote its report and
        // then exited normally, or let raise return, would fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;

        auto files = ReportFiles();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex(R"(crash-\d+\.txt)"))) << files[0];
        std::string report = ReadOrEmpty(files[0]);
        std::string header = "Relay crash report\nkind: crash\nsignal: " + std::to_string(signal) + " " + name + "\n";
        EXPECT_EQ(report.rfind(header, 0), 0u) << report;
        EXPECT_TRUE(report.ends_with("\nend of report\n")) << report;
        ExpectConsistentTimes(report);
        ++tested;
    }
    EXPECT_GE(tested, 2) << "SIGABRT and SIGILL are handled in every build";
}
