// relaytool save: dump reads what the game's save file writer wrote; write and dump round-trip;
// a damaged file is reported as unreadable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/progress/SaveFile.h"

namespace {

namespace fs = std::filesystem;

// Drives the save command through a shell and checks both directions against game::SaveFile, so
// that tool and game must agree on the format. Relaytool returns an Output, whose Text holds
// standard output and standard error together, but only for calls without input. SaveCommandTest
// gives every test an empty folder, in which save.dat is the name the game reads and writes. A
// test creates that file with either the game or the tool, then reads it with the other or with
// both.
struct Output {
    int Status = -1;
    std::string Text;
};

// The paths are the test's own, so a shell command line is safe here.
Output Relaytool(const std::string& args, const std::string& input = {}) {
    std::string command = (fs::current_path() / "relaytool").string() + " " + args + " 2>&1";
    Output out;
    // popen gives a pipe in one direction only. With input the pipe feeds the command, its output
    // goes wherever the test's own output goes, and Text stays empty; such calls are good only for
    // their status.
    if (!input.empty()) {
        FILE* p = popen(command.c_str(), "w");
        std::fwrite(input.data(), 1, input.size(), p);
        // pclose closes the pipe, which gives the command its end of input, and then waits for it
        // to exit.
        out.Status = WEXITSTATUS(pclose(p));
        return out;
    }
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.Text.append(buffer, n);
    out.Status = WEXITSTATUS(pclose(p));
    return out;
}

// The folder name joins the test's name and the process id, so tests running in parallel do not
// share files.
class SaveCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("relaytool-save-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                  std::to_string(::getpid()));
        // A process id can come round again, so remains of an earlier run are cleared before the
        // folder is made.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

// The game writes and the tool reads. Most fields get values of their own, so a field read from
// the wrong place would show.
TEST_F(SaveCommandTest, DumpsAFileTheGameWrote) {
    game::PlayerData player;
    player.History = {*engine::Guid::Parse("70bf325d-a916-5bce-9a7e-e6d7723984ee")};
    player.CurrentIndex = 3;
    player.TimeDelta = 17'000'000;
    player.Language = "Russian";
    player.IsMusicEnabled = false;
    ASSERT_TRUE(game::SaveFile(folder).Save(player).Ok);

    Output out = Relaytool("save dump " + (folder / "save.dat").string());
    ASSERT_EQ(out.Status, 0) << out.Text;
    auto dump = nlohmann::json::parse(out.Text);
    EXPECT_EQ(dump["History"], nlohmann::json::array({"70bf325d-a916-5bce-9a7e-e6d7723984ee"}));
    EXPECT_EQ(dump["CurrentIndex"], 3);
    EXPECT_EQ(dump["TimeDelta"], 17'000'000);
    EXPECT_EQ(dump["Language"], "Russian");
    EXPECT_EQ(dump["IsMusicEnabled"], false);
    // The test never sets ScrollToItem, so this is the value an untouched record dumps.
    EXPECT_EQ(dump["ScrollToItem"], -1);
}

// The JSON given to write names only two fields, which shows that the others may be left out.
TEST_F(SaveCommandTest, WriteThenDumpGivesTheSameFieldsAndTheGameReadsIt) {
    std::string file = (folder / "save.dat").string();
    ASSERT_EQ(Relaytool("save write " + file, R"({"History": ["d4ef111f-64fe-49d7-b534-86a2a34cdf5f"], "CurrentIndex": 2})").Status, 0);
    auto dump = nlohmann::json::parse(Relaytool("save dump " + file).Text);
    EXPECT_EQ(dump["CurrentIndex"], 2);
    auto loaded = game::SaveFile(folder).Load();
    ASSERT_TRUE(loaded.Player);
    EXPECT_EQ(loaded.Player->History.front().ToString(), "d4ef111f-64fe-49d7-b534-86a2a34cdf5f");
}

// A null Language and beginTime's kind bits are what the file holds: dump shows them, write
// writes them back as given, and the game still reads the record.
TEST_F(SaveCommandTest, NullLanguageAndTheKindOfBeginTimeSurviveDumpAndWrite) {
    const struct {
        const char* Name;
        const char* Record;
        // A json value rather than a string, because a null Language and an empty one must stay
        // distinct. The last case gives no Language at all and expects the empty string.
        nlohmann::json Language;
        const char* Kind;
    } cases[] = {
        {"null language, local time", R"({"Language": null, "BeginTime": 5000, "BeginTimeKind": "Local"})", nullptr, "Local"},
        {"empty language, UTC", R"({"Language": "", "BeginTime": 5000, "BeginTimeKind": "Utc"})", "", "Utc"},
        {"no kind given", R"({"Language": "English", "BeginTime": 5000})", "English", "Unspecified"},
        {"ambiguous local hour", R"({"BeginTime": 5000, "BeginTimeKind": "LocalAmbiguousDst"})", "", "LocalAmbiguousDst"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case overwrites the same save.dat, the name the game's loader is tested with at the
        // end of the loop.
        std::string file = (folder / "save.dat").string();
        ASSERT_EQ(Relaytool("save write " + file, c.Record).Status, 0);
        Output out = Relaytool("save dump " + file);
        ASSERT_EQ(out.Status, 0) << out.Text;
        auto dump = nlohmann::json::parse(out.Text);
        EXPECT_EQ(dump["Language"], c.Language);
        EXPECT_EQ(dump["BeginTimeKind"], c.Kind);
        EXPECT_EQ(dump["BeginTime"], 5000) << "the kind bits are not part of the ticks";

        // The dump written back gives the same file.
        std::string again = (folder / "again.dat").string();
        // The whole dump goes back in as input, so every field it prints must also be accepted by
        // write.
        ASSERT_EQ(Relaytool("save write " + again, out.Text).Status, 0);
        // The files are compared byte by byte, which also catches a difference that the dump would
        // not display.
        std::ifstream first(file, std::ios::binary), second(again, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), std::string(std::istreambuf_iterator<char>(second), {}));

        auto loaded = game::SaveFile(folder).Load();
        ASSERT_TRUE(loaded.Player);
        EXPECT_EQ(loaded.Player->BeginTime(), 5000);
    }
}

// The folder starts out empty, so a missing save.dat proves that the refusal came before anything
// was written there.
TEST_F(SaveCommandTest, WriteRefusesAnUnknownKindOfTime) {
    Output out = Relaytool("save write " + (folder / "save.dat").string(), R"({"BeginTimeKind": "Martian"})");
    EXPECT_EQ(out.Status, 1);
    EXPECT_FALSE(fs::exists(folder / "save.dat"));
}

TEST_F(SaveCommandTest, DamagedFileIsReportedAsUnreadable) {
    std::ofstream(folder / "save.dat", std::ios::binary) << "garbage";
    Output out = Relaytool("save dump " + (folder / "save.dat").string());
    EXPECT_EQ(out.Status, 1);
    // Standard error is merged into Text, so this asks for some message to the user without fixing
    // its words.
    EXPECT_FALSE(out.Text.empty());
}

} // namespace
