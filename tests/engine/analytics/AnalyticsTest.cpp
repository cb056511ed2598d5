/*
 * Checks the analytics outbox, a file with one JSON object per line, against the list of events
 * kept in memory. The tests report events through the static Analytics calls, then read the file
 * back and compare names, order and sequence numbers. Because that state is shared by the whole
 * process, the fixture resets it around each test and gives each one a folder of its own. The
 * cases cover escaping, events before initialisation, the memory limit, appending and a folder
 * that appears late.
 */
#include "engine/analytics/Analytics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/FileIO.h"

using engine::Analytics;
using engine::AnalyticsEvent;
using engine::AnalyticsEventKind;

namespace {

const char* BlockGuid = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";

class AnalyticsTest : public testing::Test {
protected:
    // The folder carries the test's name, so tests of this fixture do not share an outbox. It is
    // removed first because an interrupted run may have left files that would add to the line
    // counts.
    void SetUp() override {
        Analytics::ResetForTesting();
        folder = std::filesystem::temp_directory_path() /
                 ("relay_analytics_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        Analytics::ResetForTesting();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path Outbox() const { return folder / Analytics::OutboxFileName; }

    // Every line of the outbox, each parsed as JSON (a line that does not parse fails the test).
    std::vector<nlohmann::json> OutboxLines() const {
        // A missing outbox gives an empty list, since the loop never runs. A line that does not
        // parse is still added, so the count matches the file.
        std::vector<nlohmann::json> lines;
        std::ifstream in(Outbox());
        for (std::string line; std::getline(in, line);) {
            auto parsed = nlohmann::json::parse(line, nullptr, false);
            EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << line;
            lines.push_back(parsed);
        }
        return lines;
    }

    std::filesystem::path folder;
};

} // namespace

TEST_F(AnalyticsTest, WritesOneJsonLinePerEventInTheOrderReported) {
    Analytics::Initialize(folder);
    Analytics::ContentView("Settings");
    Analytics::LevelStart(BlockGuid);
    Analytics::LevelEnd(BlockGuid);
    Analytics::ContentView("Comics 3");

    const std::vector<std::pair<std::string, std::string>> expected{
        {"content_view", "Settings"}, {"level_start", BlockGuid}, {"level_end", BlockGuid}, {"content_view", "Comics 3"}};
    // The file is read while Analytics is still running, so each event must reach the disk without
    // a closing step.
    auto lines = OutboxLines();
    ASSERT_EQ(lines.size(), expected.size());
    const std::regex isoUtc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // The four fields are event, name, seq and time; an extra one fails here.
        EXPECT_EQ(lines[i].size(), 4u) << lines[i].dump();
        EXPECT_EQ(lines[i]["event"], expected[i].first);
        EXPECT_EQ(lines[i]["name"], expected[i].second);
        // Numbering starts at 1, so the line at index 0 has seq 1.
        EXPECT_EQ(lines[i]["seq"], i + 1);
        EXPECT_TRUE(std::regex_match(lines[i]["time"].get<std::string>(), isoUtc)) << lines[i]["time"];
    }
    EXPECT_EQ(Analytics::RecordedEvents(), (std::vector<AnalyticsEvent>{{AnalyticsEventKind::ContentView, "Settings"},
                                                                         {AnalyticsEventKind::LevelStart, BlockGuid},
                                                                         {AnalyticsEventKind::LevelEnd, BlockGuid},
                                                                         {AnalyticsEventKind::ContentView, "Comics 3"}}));
    Analytics::ClearRecordedForTesting();
    EXPECT_TRUE(Analytics::RecordedEvents().empty());
}

TEST_F(AnalyticsTest, EscapesNamesSoEachEventStaysOneValidLine) {
    struct Case {
        std::string name;
        std::string readBack;
    };
    // In the broken case, \xD0 opens a two-byte character but a space follows, and \xFF never
    // occurs in UTF-8, so each turns into U+FFFD, the bytes EF BF BD. The name with a NUL gives
    // its length of 7, because a plain literal would end after "in".
    const std::vector<Case> cases{
        {"say \"hi\"", "say \"hi\""},
        {"back\\slash", "back\\slash"},
        {"two\nlines\r\n", "two\nlines\r\n"},
        {"tab\tbell\x07 nul\x1f", "tab\tbell\x07 nul\x1f"},
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"emoji \xF0\x9F\x93\xB1", "emoji \xF0\x9F\x93\xB1"},
        {"cut \xD0 and \xFF", "cut \xEF\xBF\xBD and \xEF\xBF\xBD"}, // not UTF-8: replaced, line still valid
        {std::string("in\0side", 7), std::string("in\0side", 7)},
        {"", ""},
    };
    Analytics::Initialize(folder);
    for (const Case& c : cases) Analytics::ContentView(c.name);

    auto lines = OutboxLines();
    // Equal counts show that the line breaks inside a name were escaped; a raw one would split its
    // event over several lines.
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i]["name"], cases[i].readBack) << "case " << i;
    EXPECT_EQ(Analytics::RecordedEvents().at(4).Name, cases[4].name) << "the record keeps the text as given";
}

// The early event takes no sequence number either: the first line written is level_end with seq 1,
// while the memory holds both events.
TEST_F(AnalyticsTest, EventsBeforeInitializeAreRecordedButNeverWritten) {
    Analytics::LevelStart(BlockGuid);
    EXPECT_FALSE(Analytics::IsInitialized());
    Analytics::Initialize(folder);
    Analytics::LevelEnd(BlockGuid);

    auto lines = OutboxLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], "level_end");
    EXPECT_EQ(lines[0]["seq"], 1);
    EXPECT_EQ(Analytics::RecordedEvents().size(), 2u);
}

TEST_F(AnalyticsTest, TheMemoryKeepsTheNewestEventsOnlyWhileTheOutboxGetsEveryOne) {
    Analytics::Initialize(folder);
    // With 250 events over the limit, views 0 to 249 drop out of memory and "view 250" becomes the
    // oldest kept, whatever the limit is.
    const size_t reported = Analytics::MaxRecorded + 250;
    for (size_t i = 0; i < reported; ++i) Analytics::ContentView("view " + std::to_string(i));

    std::vector<engine::AnalyticsEvent> kept = Analytics::RecordedEvents();
    ASSERT_EQ(kept.size(), Analytics::MaxRecorded);
    EXPECT_EQ(kept.front().Name, "view 250") << "the oldest go first";
    EXPECT_EQ(kept.back().Name, "view " + std::to_string(reported - 1));
    EXPECT_EQ(OutboxLines().size(), reported);
}

TEST_F(AnalyticsTest, OnlyTheFirstInitializeCountsAndTheOutboxIsAppendedTo) {
    // The seeded line ends with a line break, so the next event starts on a line of its own.
    std::ofstream(Outbox()) << "{\"event\":\"content_view\",\"name\":\"Rate\",\"time\":\"2024-01-01T00:00:00.000Z\",\"seq\":1}\n";
    const auto otherFolder = folder / "other";
    std::filesystem::create_directories(otherFolder);
    // The empty folder must not use up the one initialisation that counts, or the real folder
    // after it would be ignored.
    Analytics::Initialize("");
    EXPECT_FALSE(Analytics::IsInitialized()) << "an empty folder is ignored";
    Analytics::Initialize(folder);
    Analytics::Initialize(otherFolder);
    Analytics::ContentView("Settings");

    auto lines = OutboxLines();
    ASSERT_EQ(lines.size(), 2u) << "the earlier run's line stays";
    EXPECT_EQ(lines[0]["name"], "Rate");
    EXPECT_EQ(lines[1]["name"], "Settings");
    EXPECT_FALSE(std::filesystem::exists(otherFolder / Analytics::OutboxFileName));
}

TEST_F(AnalyticsTest, AnUnwritableFolderKeepsEventsUntilItCanBeWritten) {
    const auto later = folder / "not-yet";
    // The folder does not exist yet and Initialize is not expected to create it, so both events
    // wait in memory.
    Analytics::Initialize(later);
    Analytics::LevelStart(BlockGuid);
    Analytics::ContentView("Settings");
    EXPECT_EQ(Analytics::PendingCount(), 2u);
    EXPECT_EQ(Analytics::RecordedEvents().size(), 2u);

    std::filesystem::create_directories(later);
    // No separate flush is called: reporting the next event is what writes the two that were held
    // back, ahead of itself.
    Analytics::LevelEnd(BlockGuid);

    EXPECT_EQ(Analytics::PendingCount(), 0u);
    auto text = engine::ReadTextFile(later / Analytics::OutboxFileName);
    ASSERT_TRUE(text);
    std::istringstream in(*text);
    std::vector<std::string> events;
    std::vector<int> seqs;
    for (std::string line; std::getline(in, line);) {
        auto json = nlohmann::json::parse(line);
        events.push_back(json["event"]);
        seqs.push_back(json["seq"]);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"level_start", "content_view", "level_end"}));
    // The held events keep the order and numbers of their reporting, so the late write gives 1, 2,
    // 3 with no gap or repeat.
    EXPECT_EQ(seqs, (std::vector<int>{1, 2, 3}));
}
