// The answers kept beside the save count only as far as they describe the saved history from its
// start; anything else in the file leaves the rest to the record's rule (no answer known: 0).
#include "game/progress/AnswerLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using engine::Guid;

// n has to be a single digit: it completes the twelve-digit last group, and a longer one would
// leave Parse with no value to dereference.
Guid G(int n) { return *Guid::Parse("30000000-0000-4000-8000-00000000000" + std::to_string(n)); }

class AnswerLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("relay-answers-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // The temporary stream closes at the end of the statement, so the text is written out before
    // Load reads it. Each call replaces the whole file.
    void Write(const std::string& text) { std::ofstream(folder / game::AnswerLog::FileName) << text; }
    fs::path folder;
};

TEST_F(AnswerLogTest, AnswersCountAsFarAsTheyDescribeTheSameHistory) {
    game::AnswerLog log(folder);
    std::vector<Guid> history = {G(1), G(2), G(3)};
    // Two answers for three entries: the one not given comes back as 0.
    ASSERT_TRUE(log.Save(history, {2, 1}));
    EXPECT_EQ(log.Load(history), (std::vector<int>{2, 1, 0}));

    std::string head = "relay answers 1\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> expected;
    };
    // What loads is the part before the first line that does not fit. In the first case G(1)
    // matches and gives 2, then G(4) stands where the history has G(2), so its 1 is not taken.
    const Case cases[] = {
        {"a history that parts from the saved one", head + G(1).ToString() + " 2\n" + G(4).ToString() + " 1\n", {2}},
        {"a longer file than the history", head + G(1).ToString() + " 2\n" + G(2).ToString() + " 1\n" +
                                               G(3).ToString() + " 0\n" + G(4).ToString() + " 1\n", {2, 1, 0}},
        {"an answer out of range", head + G(1).ToString() + " 7\n", {}},
        {"a damaged line", head + "not a line\n", {}},
        {"another file's header", "something else\n" + G(1).ToString() + " 2\n", {}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        Write(c.text);
        EXPECT_EQ(log.Load(history), c.expected) << c.what;
    }
    fs::remove(folder / game::AnswerLog::FileName);
    EXPECT_TRUE(log.Load(history).empty()) << "no file";
}

} // namespace
