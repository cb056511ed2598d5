#pragma once
// The whole app, headless, on a story of the test's choosing, driven frame by frame from the
// test: a record is saved first so the start-up chain is the short one (no opening comic), and
// StartConversation() runs frames until the conversation runs. Scenario commands go through the
// same runner as `relay --headless`, so taps are hit-tested on screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RelayApp.h"
#include "engine/io/FileIO.h"
#include "engine/platform/Runtime.h"
#include "engine/platform/ScenarioRunner.h"
#include "game/app/Game.h"
#include "engine/ui/RectTransform.h"
#include "game/progress/SaveFile.h"
#include "game/story/StoryReader.h"

namespace conversation {

namespace fs = std::filesystem;
using nlohmann::json;

inline fs::path Fixture(const std::string& name) { return fs::path(std::getenv("RELAY_FIXTURES")) / "conversation" / name; }

inline engine::Guid G(const char* text) { return *engine::Guid::Parse(text); }

// The shipped story script, with the review branch the game builds in.
inline game::StoryScript ShippedStory() {
    fs::path script = fs::path(std::getenv("RELAY_ASSETS")) / "resources" / "data.xml";
    return game::StoryReader::ReadWithReviewBlocks(*engine::ReadTextFile(script), script.string());
}

// The fixture story's blocks.
inline const char* Main = "10000000-0000-4000-8000-000000000001";
inline const char* Yes = "10000000-0000-4000-8000-000000000002";
inline const char* No = "10000000-0000-4000-8000-000000000003";
inline const char* YesLeft = "10000000-0000-4000-8000-000000000004";
inline const char* YesRight = "10000000-0000-4000-8000-000000000005";

class ConversationApp {
public:
    ConversationApp(const fs::path& data, const fs::path& story, const fs::path& terms) : data(data) {
        options.Headless = true;
        options.Assets = std::getenv("RELAY_ASSETS");
        options.DataDir = data.string();
        options.Language = "English";
        options.Story = story.string();
        options.Terms = terms.string();
    }
    ~ConversationApp() {
        runner.reset();
        if (app) app->Stop();
    }

    // A record that starts at `history` (first run already behind the player).
    void SaveRecord(std::vector<std::string> history, int currentIndex = 0, engine::Ticks timeDelta = 0) {
        game::PlayerData p;
        for (const std::string& g : history) p.History.push_back(G(g.c_str()));
        p.CurrentIndex = currentIndex;
        p.TimeDelta = timeDelta;
        p.Language = "English";
        ASSERT_TRUE(game::SaveFile(data).Save(p).Ok);
    }

    // Starts the app and runs 1/60 s frames until the start-up chain hands over to the
    // conversation; the first conversation frame has not run yet.
    void StartConversation() {
        Launch();
        for (int i = 0; i < 60 * 20 && ActionName() != "MainAction"; ++i) Frame();
        ASSERT_EQ(ActionName(), "MainAction");
    }

    void Launch() {
        app = std::make_unique<relay::RelayApp>(options);
        ASSERT_EQ(app->Start(), "");
        ASSERT_EQ(app->RunHeadless("", stderr), 0);
    }

    void Frame(float dt = 1.0f / 60.0f) { app->runtime().RunFrame(dt, {}); }
    void Seconds(double seconds, float dt = 1.0f / 60.0f) {
        long frames = std::lround(seconds / dt);
        for (long i = 0; i < frames; ++i) Frame(dt);
    }

    // Runs scenario commands (tap, answer, drag, restart, ...) on one runner for the whole test,
    // so a `dt` holds for later calls; returns the runner's status.
    int Run(const std::string& scenario) {
        if (!runner) runner = std::make_unique<engine::ScenarioRunner>(*app);
        return runner->Run(scenario, stderr);
    }

    json Dump() { return json::parse(app->DumpJson()); }
    json Feed() { return Dump()["Game"]; }

    game::Game& game() { return *game::Game::Instance(); }
    std::string ActionName() {
        game::Game* g = game::Game::Instance();
        return g && g->GameAction ? g->GameAction->Name() : "";
    }

    // Screen position (layout units from the top-left, y down) of the centre of an object.
    static std::pair<float, float> CentreOf(const engine::GameObject* object) {
        engine::RectTransform* rt = object->rectTransform();
        engine::Rect r = rt->rect();
        engine::Vector2 world = rt->worldMatrix().Apply({r.x + r.width / 2, r.y + r.height / 2});
        return {world.x, rt->root()->rect().height - world.y};
    }

    // Taps the centre of an object, as a finger would: the press is hit-tested on screen.
    void TapOn(const engine::GameObject* object) {
        auto [x, y] = CentreOf(object);
        ASSERT_EQ(Run("tap " + std::to_string(x) + " " + std::to_string(y)), 0);
    }

    relay::AppOptions options;
    fs::path data;
    std::unique_ptr<relay::RelayApp> app;
    std::unique_ptr<engine::ScenarioRunner> runner;
};

// A temporary data folder named after the running test.
class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() /
               ("relay-conversation-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(data); }

    std::unique_ptr<ConversationApp> FixtureApp() {
        return std::make_unique<ConversationApp>(data, Fixture("story.xml"), Fixture("terms.csv"));
    }
    // The shipped story and term table, with a record that starts at `block`.
    std::unique_ptr<ConversationApp> ShippedApp(const std::string& block) {
        auto app = std::make_unique<ConversationApp>(data, fs::path(), fs::path());
        app->SaveRecord({block});
        app->StartConversation();
        return app;
    }

    fs::path data;
};

} // namespace conversation
