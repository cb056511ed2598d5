// relaytool save: dump reads what the game's save file writer wrote; write and dump round-trip;
// a damaged file is reported as unreadable.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "game/progress/SaveFile.h"

namespace {

namespace fs = std::filesystem;

struct Output {
    int Status = -1;
    std::string Text;
};

// The paths are the test's own, so a shell command line is safe here.
Output Relaytool(const std::string& args, const std::string& input = {}) {
    std::string command = (fs::current_path() / "relaytool").string() + " " + args + " 2>&1";
    Output out;
    if (!input.empty()) {
        FILE* p = popen(command.c_str(), "w");
        std::fwrite(input.data(), 1, input.size(), p);
        out.Status = WEXITSTATUS(pclose(p));
        return out;
    }
    FILE* p = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.Text.append(buffer, n);
    out.Status = WEXITSTATUS(pclose(p));
    return out;
}

class SaveCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("relaytool-save-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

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
    EXPECT_EQ(dump["ScrollToItem"], -1);
}

TEST_F(SaveCommandTest, WriteThenDumpGivesTheSameFieldsAndTheGameReadsIt) {
    std::string file = (folder / "save.dat").string();
    ASSERT_EQ(Relaytool("save write " + file, R"({"History": ["d4ef111f-64fe-49d7-b534-86a2a34cdf5f"], "CurrentIndex": 2})").Status, 0);
    auto dump = nlohmann::json::parse(Relaytool("save dump " + file).Text);
    EXPECT_EQ(dump["CurrentIndex"], 2);
    auto loaded = game::SaveFile(folder).Load();
    ASSERT_TRUE(loaded.Player);
    EXPECT_EQ(loaded.Player->History.front().ToString(), "d4ef111f-64fe-49d7-b534-86a2a34cdf5f");
}

TEST_F(SaveCommandTest, DamagedFileIsReportedAsUnreadable) {
    std::ofstream(folder / "save.dat", std::ios::binary) << "garbage";
    Output out = Relaytool("save dump " + (folder / "save.dat").string());
    EXPECT_EQ(out.Status, 1);
    EXPECT_FALSE(out.Text.empty());
}

} // namespace
