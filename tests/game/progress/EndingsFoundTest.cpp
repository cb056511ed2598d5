// The endings found are kept apart from the save; a damaged file only means fewer endings found,
// never a failure, and the next ending found writes the file anew.
#include "game/progress/EndingsFound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "engine/io/FileIO.h"

namespace {

namespace fs = std::filesystem;
using engine::Guid;

Guid G(int n) { return *Guid::Parse("30000000-0000-4000-8000-00000000000" + std::to_string(n)); }

class EndingsFoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("relay-endings-" + std::to_string(::getpid()));
        // A run that was killed may have left a folder under the same process id, and its file
        // would count as endings already found.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    void Write(const std::string& text) { std::ofstream(folder / game::EndingsFound::FileName) << text; }
    fs::path folder;
};

TEST_F(EndingsFoundTest, EachEndingCountsOnceAndIsKeptForTheNextRun) {
    game::EndingsFound found(folder);
    found.Load();
    EXPECT_EQ(found.Count(), 0u) << "no file: nothing found yet";
    EXPECT_TRUE(found.Add(G(1)));
    EXPECT_TRUE(found.Add(G(2)));
    EXPECT_FALSE(found.Add(G(1))) << "found again: not new";
    EXPECT_FALSE(found.Add(Guid())) << "no block, no ending";

    // A second object knows only what is on disk, so it shows that Add writes the file by itself
    // and keeps the order of finding.
    game::EndingsFound next(folder);
    next.Load();
    EXPECT_EQ(next.List(), (std::vector<Guid>{G(1), G(2)}));
}

TEST_F(EndingsFoundTest, ADamagedFileIsReadAsFarAsItMakesSenseAndWrittenAnewWithTheNextEnding) {
    std::string head = "relay endings 1\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<Guid> expected;
    };
    // Reading skips a line it cannot parse and goes on, so G(2) after the bad line still counts.
    // The noise is given its length, 8, because it starts with a zero byte that would end a plain
    // literal.
    const Case cases[] = {
        {"empty", "", {}},
        {"another file's header", "relay answers 1\n" + G(1).ToString() + "\n", {}},
        {"binary noise", std::string("\x00\xff\x13relay", 8), {}},
        {"a bad line among good ones", head + G(1).ToString() + "\nnot a guid\n" + G(2).ToString() + "\n", {G(1), G(2)}},
        {"an ending twice", head + G(1).ToString() + "\n" + G(1).ToString() + "\n", {G(1)}},
        {"cut in the middle of a line", head + G(1).ToString() + "\n" + G(2).ToString().substr(0, 10), {G(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.text);
        game::EndingsFound found(folder);
        found.Load();
        EXPECT_EQ(found.List(), c.expected);
        // G(3) is in none of the files, so Add has something new to write. The fresh object then
        // reads back the endings loaded before plus this one.
        found.Add(G(3));
        game::EndingsFound again(folder);
        again.Load();
        std::vector<Guid> expected = c.expected;
        expected.push_back(G(3));
        EXPECT_EQ(again.List(), expected) << "written anew, whole";
    }
}

TEST_F(EndingsFoundTest, AFolderWhereTheFileGoesLeavesTheEndingCountedForTheRun) {
    // A directory in the file's place keeps the file from being written. Add still returns true,
    // because the ending is new to this object.
    fs::create_directories(folder / game::EndingsFound::FileName);
    game::EndingsFound found(folder);
    found.Load();
    EXPECT_TRUE(found.Add(G(1)));
    EXPECT_EQ(found.Count(), 1u);
    EXPECT_TRUE(fs::is_directory(folder / game::EndingsFound::FileName)) << "left untouched";
}

} // namespace
