/*
 * Checks that event lines survive a file that cannot be written, and that event times are
 * formatted correctly. Appended lines wait in a bounded queue while writing fails, and a later
 * successful append writes the waiting lines ahead of the new one. One test causes the failure
 * with a missing folder, the other with a file size limit inside a forked child.
 */
#include "engine/analytics/detail/EventOutbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/analytics/detail/EventLine.h"
#include "engine/io/FileIO.h"

using engine::detail::EventOutbox;

namespace {

// Returns a path that does not exist yet. The first test depends on that to make its writes fail,
// and the second creates the folder itself.
std::filesystem::path FreshFolder(const char* name) {
    auto folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    return folder;
}

// A one-digit line is 8 bytes long including its newline, which the size limit below counts on.
std::string Line(int n) { return "{\"n\":" + std::to_string(n) + "}\n"; }

} // namespace

TEST(EventOutboxTest, KeepsTheNewestLinesWhileTheFileCannotBeWritten) {
    const auto folder = FreshFolder("relay_event_outbox_bound");
    EventOutbox outbox(folder / "outbox.jsonl");
    const int total = static_cast<int>(EventOutbox::MaxPending) + 5;
    for (int n = 1; n <= total; ++n) EXPECT_FALSE(outbox.Append(Line(n)));
    EXPECT_EQ(outbox.PendingCount(), EventOutbox::MaxPending);
    EXPECT_EQ(outbox.DroppedCount(), 5u) << "the oldest go first, the newest is always kept";

    std::filesystem::create_directories(folder);
    EXPECT_TRUE(outbox.Append(Line(total + 1)));
    EXPECT_EQ(outbox.DroppedCount(), 6u) << "the full queue made room for the last line too";

    std::string expected;
    for (int n = 7; n <= total + 1; ++n) expected += Line(n);
    EXPECT_EQ(engine::ReadTextFile(outbox.File()), expected);
    std::filesystem::remove_all(folder);
}

TEST(EventOutboxTest, AWriteCutShortLeavesOnlyThatLineDamaged) {
    const auto folder = FreshFolder("relay_event_outbox_cut");
    std::filesystem::create_directories(folder);
    const auto file = folder / "outbox.jsonl";
    // A file size limit makes the second line's write stop halfway; the limit is set in a child
    // so that the test program itself keeps writing freely.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // over the limit: a short write or EFBIG, not death
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        rlimit small{12, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
        EventOutbox outbox(file);
        bool ok = outbox.Append(Line(1)) && !outbox.Append(Line(2)) && !outbox.Append(Line(3));
        setrlimit(RLIMIT_FSIZE, &limit);
        ok = ok && outbox.Append(Line(4));
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(engine::ReadTextFile(file), Line(1) + Line(2).substr(0, 4) + "\n" + Line(2) + Line(3) + Line(4));
    std::filesystem::remove_all(folder);
}

TEST(EventLineTest, FormatsUtcTimesWithMilliseconds) {
    using namespace std::chrono;
    // The -1 case needs rounding down to the previous second: the result is 59.999, not a negative
    // fraction of second zero.
    const std::vector<std::pair<int64_t, const char*>> cases{
        {0, "1970-01-01T00:00:00.000Z"},
        {1714555800250, "2024-05-01T09:30:00.250Z"},
        {951782400999, "2000-02-29T00:00:00.999Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    for (const auto& [milliseconds, text] : cases)
        EXPECT_EQ(engine::detail::IsoUtcTime(system_clock::time_point(std::chrono::milliseconds(milliseconds))), text);
}
