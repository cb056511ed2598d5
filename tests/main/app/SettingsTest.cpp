// The settings panel, the sound switches, the rating link and the developer panel, played
// headless through the game's own scene.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "RelayApp.h"
#include "engine/analytics/CrashReporter.h"
#include "engine/io/FileIO.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Each Run starts a new app in English on the test's data folder, plays a scenario and returns the
// dump taken as its last step. The folder stays between the Runs of a test, so a later one meets
// the switches and the record an earlier one saved. Scenarios that need the conversation begin
// with Running; those without it rely on such a saved record and its shorter start-up. The tests
// then read object alphas and colours, player switches, analytics events and opened links from the
// dump.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() /
               ("relay-settings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(data); }

    json Run(const std::string& scenario) {
        relay::AppOptions o;
        o.Headless = true;
        o.Assets = std::getenv("RELAY_ASSETS");
        o.DataDir = data.string();
        o.Language = "English";
        relay::RelayApp app(o);
        // Run returns a value, so EXPECT is used: a failing ASSERT returns without one and does
        // not compile here.
        EXPECT_EQ(app.Start(), "");
        fs::path dump = data / "dump.json";
        EXPECT_EQ(app.RunHeadless(scenario + "\ndump " + dump.string() + "\n"), 0);
        return json::parse(*engine::ReadTextFile(dump));
    }

    static json Object(const json& dump, const std::string& path) {
        for (const auto& o : dump["objects"])
            if (o["path"] == path) return o;
        return nullptr;
    }

    // The conversation is running by then (a first run starts it after the opening comic, at
    // about 39 s).
    static constexpr const char* Running = "seconds 40\n";
    fs::path data;
};

TEST_F(SettingsTest, PanelFadesInAndOutAndReportsItsView) {
    json open = Run(std::string(Running) + "click OpenSettings\nseconds 0.4");
    EXPECT_EQ(Object(open, "Canvas/Settings")["alpha"], 1);
    EXPECT_EQ(open["analytics"].back(), (json{{"event", "content_view"}, {"name", "Settings"}}));
    EXPECT_TRUE(open["Game"]["buttonSoundObject"]["exists"].get<bool>()) << "made at the first button press";

    // Ten frames open the panel partly and three close it partly. A fade that restarted from fully
    // open would still be above 0.5, and one that jumped shut would be at 0.
    json closed = Run(std::string(Running) + "click OpenSettings\nframes 10\nclick CloseSettings\nframes 3");
    double alpha = Object(closed, "Canvas/Settings")["alpha"];
    EXPECT_GT(alpha, 0) << "the fade goes back from where it reached, it does not jump";
    EXPECT_LT(alpha, 0.5);
}

TEST_F(SettingsTest, MusicSwitchIsSavedAndMutesThePlayerAcrossARestart) {
    // The scenario never loses focus, so pressing the switch has to be enough to save it.
    json d = Run(std::string(Running) + "click MusicButton\nframes 1");
    EXPECT_FALSE(d["Player"]["IsMusicEnabled"].get<bool>());
    EXPECT_TRUE(d["Game"]["musicObject"]["muted"].get<bool>());
    // Index 3 is the colour's alpha, so the On picture is invisible and the Off picture is shown.
    EXPECT_EQ(Object(d, "Canvas/Settings/Panel/MusicButton/On")["color"][3], 0);
    EXPECT_EQ(Object(d, "Canvas/Settings/Panel/MusicButton/Off")["color"][3], 1);

    // Running is left out on purpose: the save makes this a returning player, and 4 s are enough
    // to pass the start of the music.
    json again = Run("seconds 4");
    EXPECT_FALSE(again["Player"]["IsMusicEnabled"].get<bool>());
    EXPECT_TRUE(again["Game"]["musicObject"]["exists"].get<bool>()) << "a returning player's music starts at about 3 s";
    EXPECT_TRUE(again["Game"]["musicObject"]["muted"].get<bool>());
}

TEST_F(SettingsTest, MusicStartsWhenTheSplashHasBrightened) {
    fs::create_directories(data);
    Run(std::string(Running) + "focus lost");  // leaves a saved record: the next run is a returning one
    // 2.9 s and 3.2 s lie on either side of the start at about 3 s, so music that comes too early
    // or too late fails one of the two.
    json early = Run("seconds 2.9");
    EXPECT_FALSE(early["Game"]["musicObject"]["exists"].get<bool>());
    json later = Run("seconds 3.2");
    EXPECT_TRUE(later["Game"]["musicObject"]["playing"].get<bool>());
}

TEST_F(SettingsTest, RateOpensTheStorePageForThisApp) {
    // No frame follows the click, so the link and the event must be recorded by the click itself.
    json d = Run(std::string(Running) + "click RateButton");
    EXPECT_EQ(d["application"]["openedURLs"], json::array({"https://play.google.com/store/apps/details?id=org.relaystory.relay"}));
    EXPECT_EQ(d["analytics"].back(), (json{{"event", "content_view"}, {"name", "Rate"}}));
}

TEST_F(SettingsTest, SixQuickCaptionClicksOpenTheDeveloperPanel) {
    std::string clicks = std::string(Running) + "click OpenSettings\nseconds 0.4\n";
    // No time passes between these clicks, so they count as quick. Five must leave the panel
    // hidden, and the later runs add the sixth.
    for (int i = 0; i < 5; ++i) clicks += "click Canvas/Settings/Panel/Caption\n";
    json five = Run(clicks);
    EXPECT_EQ(Object(five, "Canvas/Cheats")["alpha"], 0);

    engine::CrashReporter::UninstallForTesting(); // reports go to this run's data folder
    json six = Run(clicks + "click Canvas/Settings/Panel/Caption\nclick CheatsCrashButton");
    EXPECT_EQ(Object(six, "Canvas/Cheats")["alpha"], 1);
    bool reportWritten = false;
    // The name is checked by its beginning, and |= keeps a match found earlier while the loop goes
    // over the other files.
    for (const auto& entry : fs::directory_iterator(data))
        reportWritten |= entry.path().filename().string().rfind("crash-test-", 0) == 0;
    EXPECT_TRUE(reportWritten);

    json closed = Run(clicks + "click Canvas/Settings/Panel/Caption\nclick CloseCheats");
    EXPECT_EQ(Object(closed, "Canvas/Cheats")["alpha"], 0);
}

} // namespace
