/*
 * Changes files in a temporary folder and checks which paths the file watcher reports. Each test
 * runs twice, once with notifications and once with polling, and expects the same answers from
 * both. The watcher is built before the change and Wait is called after it, so a change made
 * between the two must not be lost.
 */
#include "engine/platform/FileWatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough never to pass on a loaded machine; a working watcher answers in milliseconds.
constexpr auto Patience = 10s;

// The stream closes on return, so the whole text is in the file before the test goes on to wait.
void Write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

class FileWatcherTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The name of a parameterised test has a slash in it, as in "Name/Polling", so this is a
        // folder within a folder and create_directories has to make both.
        folder = fs::temp_directory_path() /
                 ("relay-watch-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        story = folder / "data.xml";
        terms = folder / "terms.csv";
        // Both files exist before a watcher is built, so their creation is not among the changes a
        // test expects.
        Write(story, "<Story/>");
        Write(terms, "Key,English\n");
    }
    void TearDown() override { fs::remove_all(folder); }

    bool IsPolling() const { return GetParam(); }

    fs::path folder, story, terms;
};

TEST_P(FileWatcherTest, ReportsAFileRewrittenInPlaceAndOnlyThatFile) {
    engine::FileWatcher watcher({story, terms}, IsPolling());
    EXPECT_EQ(watcher.IsPolling(), IsPolling());
    // An unwatched neighbour changes first; the result must still hold the terms file alone.
    Write(folder / "notes.txt", "not watched");
    Write(terms, "Key,English,Russian\n");
    EXPECT_EQ(watcher.Wait(Patience), std::vector<fs::path>{terms});
}

// Editors often save by writing a new file and renaming it over the old one.
TEST_P(FileWatcherTest, ReportsAFileReplacedByARename) {
    engine::FileWatcher watcher({story, terms}, IsPolling());
    Write(folder / "data.xml.tmp", "<Story><Block/></Story>");
    fs::rename(folder / "data.xml.tmp", story);
    EXPECT_EQ(watcher.Wait(Patience), std::vector<fs::path>{story});
}

TEST_P(FileWatcherTest, ReportsADeletedFileAndItsReturn) {
    engine::FileWatcher watcher({story}, IsPolling());
    fs::remove(story);
    // Waiting here takes the deletion by itself, so the second Wait can answer for the return of
    // the file.
    EXPECT_EQ(watcher.Wait(Patience), std::vector<fs::path>{story});
    Write(story, "<Story/>");
    EXPECT_EQ(watcher.Wait(Patience), std::vector<fs::path>{story});
}

TEST_P(FileWatcherTest, InterruptEndsAWaitFromAnotherThread) {
    engine::FileWatcher watcher({story}, IsPolling());
    // Nothing changes the file, and an hour is far beyond Patience, so the interrupt has to end
    // the wait. It may arrive before the other thread has entered Wait, and must count then too.
    auto waiting = std::async(std::launch::async, [&] { return watcher.Wait(std::chrono::hours(1)); });
    watcher.Interrupt();
    ASSERT_EQ(waiting.wait_for(Patience), std::future_status::ready);
    EXPECT_TRUE(waiting.get().empty());
}

INSTANTIATE_TEST_SUITE_P(NotifyAndPolling, FileWatcherTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Polling" : "Notify"; });

} // namespace
