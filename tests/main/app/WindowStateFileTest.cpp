// The window's size and place kept in the data folder: written and read back, and a missing or
// damaged file gives the default place with a message, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "WindowStateFile.h"

namespace {

namespace fs = std::filesystem;

// Sends a window placement through relay::WindowStateFile and back, then gives the reader a
// missing file and a series of damaged ones. The fixture supplies an empty folder for each test,
// and WriteRaw fills window.json directly, so the reader meets text that Write did not produce.
// Read answers through both its optional value and its error string: no value with an empty string
// means no file, and no value with a message means a damaged one.
class WindowStateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share this path, so leftovers are removed first.
        data = fs::temp_directory_path() / ("relay-window-state-" + std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(data); }
    // The temporary stream closes at the end of the statement, so the text is on disk before Read
    // opens the file. Opening also truncates, so nothing of an earlier case remains.
    void WriteRaw(const std::string& text) { std::ofstream(data / "window.json", std::ios::binary) << text; }
    fs::path data;
};

TEST_F(WindowStateFileTest, APlacementComesBackAsItWasWritten) {
    relay::WindowStateFile file(data);
    engine::WindowPlacement placed;
    placed.Width = 720;
    placed.Height = 1280;
    placed.HasPosition = true;
    // A negative coordinate must keep its sign.
    placed.X = -40;
    placed.Y = 25;
    placed.Maximized = true;
    ASSERT_EQ(file.Write(placed), "");
    std::string error;
    auto read = file.Read(&error);
    ASSERT_TRUE(read.has_value()) << error;
    EXPECT_EQ(read->Width, 720);
    EXPECT_EQ(read->Height, 1280);
    EXPECT_TRUE(read->HasPosition);
    EXPECT_EQ(read->X, -40);
    EXPECT_EQ(read->Y, 25);
    EXPECT_TRUE(read->Maximized);
    EXPECT_FALSE(read->Fullscreen);
}

TEST_F(WindowStateFileTest, NoFileIsTheFirstRunWithoutAMessage) {
    std::string error;
    EXPECT_FALSE(relay::WindowStateFile(data).Read(&error).has_value());
    EXPECT_EQ(error, "");
}

TEST_F(WindowStateFileTest, ADamagedFileIsReportedAndGivesTheDefaultPlace) {
    // Each pair holds the file's text and a fragment its message must contain. 540.5 is not a
    // whole number, 99999999999 is above the largest 32-bit int (2147483647), and x without y is
    // refused.
    const std::pair<const char*, const char*> cases[] = {
        {"", "not a JSON object"},
        {"{\"width\": 720", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {"{\"height\": 960}", "width and height"},
        {"{\"width\": 0, \"height\": 960}", "width and height"},
        {"{\"width\": 540.5, \"height\": 960}", "width and height"},
        {"{\"width\": 99999999999, \"height\": 960}", "width and height"},
        {"{\"width\": 540, \"height\": 960, \"x\": \"left\", \"y\": 0}", "x and y"},
        {"{\"width\": 540, \"height\": 960, \"x\": 10}", "x and y"},
        {"{\"width\": 540, \"height\": 960, \"fullscreen\": 1}", "true or false"},
    };
    for (auto [text, why] : cases) {
        WriteRaw(text);
        std::string error;
        EXPECT_FALSE(relay::WindowStateFile(data).Read(&error).has_value()) << text;
        EXPECT_NE(error.find(why), std::string::npos) << text << " -> " << error;
        EXPECT_NE(error.find("window.json"), std::string::npos) << "the message names the file";
    }
}

} // namespace
