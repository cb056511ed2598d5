// Saves that fail while playing, through the headless runner: the player is told in the game's
// language, play goes on, the next good save clears the notice, and a run whose last save
// failed ends with status 1. Faults come from the file layer's injection (the tests run as a
// user whom permissions may not stop) or from a folder standing where save.dat goes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "RelayApp.h"
#include "engine/io/FileIO.h"
#include "engine/platform/ScenarioRunner.h"
#include "engine/platform/StopSignals.h"
#include "engine/core/Scene.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/RectTransform.h"
#include "game/progress/SaveFile.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Launch starts one app and keeps it alive, so a test can play it on in several Run calls and set
// or lift a write fault between them. Game reads the running app's state, Errors its error stream,
// and Finish turns the outcome of the last save into the final status. The write fault and the
// stop signal belong to the whole process, so they must be cleared before another Launch, which
// has to write its starting record. A test that launches also closes the error stream.
const char* MainBlock = "70bf325d-a916-5bce-9a7e-e6d7723984ee";

class SaveFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        data = fs::temp_directory_path() /
               ("relay-savefail-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(data);
        fs::create_directories(data);
    }
    // The fault and the signal are cleared even when a test stopped early, so they cannot reach
    // the next one. The app goes before the folder it works in.
    void TearDown() override {
        engine::SetWriteFaultForTesting("");
        engine::StopSignals::ResetForTesting();
        app.reset();
        fs::remove_all(data);
    }

    // A returning player (short start-up chain) in `language`.
    void Launch(const std::string& language, bool withRecord = true) {
        // Without a record the app makes a first run, with the opening comic and the longer
        // start-up.
        if (withRecord) {
            game::PlayerData p;
            p.History.push_back(*engine::Guid::Parse(MainBlock));
            p.Language = language;
            ASSERT_TRUE(game::SaveFile(data).Save(p).Ok);
        }
        relay::AppOptions o;
        o.Headless = true;
        o.Assets = std::getenv("RELAY_ASSETS");
        o.DataDir = data.string();
        o.Language = language;
        // On a second Launch in one test the new app is built before the assignment destroys the
        // old one, so for a moment both exist.
        app = std::make_unique<relay::RelayApp>(o);
        ASSERT_EQ(app->Start(), "");
        // Replaces the pointer without closing the old stream, so a test that launches in a loop
        // closes it at the end of each pass.
        errors = std::tmpfile();
        ASSERT_EQ(app->RunHeadless("", errors), 0);
    }

    // Runs scenario lines on the running app; returns the status.
    int Run(const std::string& scenario) {
        // A new runner counts lines from 1 again, so line numbers in messages belong to the latest
        // call and not to the whole test.
        engine::ScenarioRunner runner(*app);
        return runner.Run(scenario, errors);
    }

    json Game() { return json::parse(app->DumpJson())["Game"]; }

    // Reads from the top to the end of the file. After that the stream can be written again, and
    // another call returns the full text once more, as the failure messages rely on.
    std::string Errors() {
        std::fflush(errors);
        std::rewind(errors);
        std::string text;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, errors)) > 0;) text.append(buffer, n);
        return text;
    }

    fs::path data;
    std::unique_ptr<relay::RelayApp> app;
    FILE* errors = nullptr;
};

TEST_F(SaveFailureTest, FailedSaveShowsANoticeInTheGamesLanguageUntilASaveSucceeds) {
    Launch("English");
    engine::SetWriteFaultForTesting("write"); // ENOSPC
    // Ten seconds take a returning player into the conversation. Losing focus is the save that
    // fails, and the status stays 0 because a failed save does not stop the scenario.
    ASSERT_EQ(Run("seconds 10\nfocus lost\nfocus gained\nseconds 2"), 0);
    json shown = Game();
    EXPECT_EQ(shown["GameAction"], "MainAction") << "play goes on under the notice";
    EXPECT_EQ(shown["SaveNotice"], "Progress is not being saved: the phone's storage is full. Free some space; the game "
                                   "keeps trying as you go.");
    EXPECT_NE(shown["SaveError"].get<std::string>().find("No space left on device"), std::string::npos);

    // Touches on the notice reach what lies under it.
    engine::GameObject* notice = app->scene().FindPath("Canvas/SaveNotice");
    ASSERT_NE(notice, nullptr);
    engine::RectTransform* strip = notice->rectTransform();
    engine::Rect r = strip->rect();
    // The rectangle is in the strip's own coordinates, so its middle has to go through the world
    // matrix before the raycast.
    engine::Vector2 centre = strip->worldMatrix().Apply({r.x + r.width / 2, r.y + r.height / 2});
    engine::GameObject* hit = engine::PointerRouter::Raycast(app->scene(), centre);
    EXPECT_TRUE(hit == nullptr || !hit->IsDescendantOf(notice)) << hit->Path();
    // The first check also passes when nothing is hit. Casting again with the notice off settles
    // it: the answer must be the same object, or nothing both times. The notice is then switched
    // back on for the steps below.
    notice->SetActive(false);
    EXPECT_EQ(engine::PointerRouter::Raycast(app->scene(), centre), hit) << "the same object as without the notice";
    notice->SetActive(true);

    ASSERT_EQ(Run("click RussianLanguage\nframes 1"), 0);
    EXPECT_EQ(Game()["SaveNotice"], "Прогресс не сохраняется: память телефона заполнена. Освободите место — игра будет "
                                    "пробовать снова.")
        << "the notice follows the language";

    // The next save point tries again; this time the disk takes it.
    engine::SetWriteFaultForTesting("");
    ASSERT_EQ(Run("focus lost\nfocus gained\nframes 1"), 0);
    json cleared = Game();
    EXPECT_EQ(cleared["SaveNotice"], "");
    EXPECT_EQ(cleared["SaveError"], "");
    // Finish looks at the last save, so the failure earlier in this run no longer counts.
    EXPECT_EQ(app->Finish(0, errors), 0) << "the last save succeeded";
    std::fclose(errors);
}

TEST_F(SaveFailureTest, NoticeSaysWhyInThePlayersTerms) {
    struct Case {
        const char* Fault;
        const char* NoticeStart;
    };
    const Case cases[] = {
        {"open", "Progress is not being saved: the game may not write to its data folder."}, // EACCES
        {"sync", "Progress is not being saved: the phone did not accept the save."},         // EIO
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Fault);
        Launch("English");
        engine::SetWriteFaultForTesting(c.Fault);
        ASSERT_EQ(Run("seconds 10\nfocus lost\nfocus gained\nframes 1"), 0);
        EXPECT_EQ(Game()["SaveNotice"].get<std::string>().rfind(c.NoticeStart, 0), 0u) << Game()["SaveNotice"];
        // Must come before the next Launch, whose starting record has to be written without a
        // fault.
        engine::SetWriteFaultForTesting("");
        app->Finish(0, errors);
        std::fclose(errors);
    }
}

TEST_F(SaveFailureTest, RunWhoseLastSaveFailedEndsWithStatusOne) {
    Launch("English");
    engine::SetWriteFaultForTesting("rename");
    ASSERT_EQ(Run("seconds 10\nfocus lost\nfocus gained\nframes 1"), 0);
    // The scenario itself ended with 0, and the failed save alone turns the final status into 1.
    EXPECT_EQ(app->Finish(0, errors), 1);
    EXPECT_NE(Errors().find("relay: the last save failed"), std::string::npos) << Errors();
    std::fclose(errors);
}

TEST_F(SaveFailureTest, SaveDatThatIsAFolderIsNamedAndPlayGoesOnWithoutKeepingProgress) {
    // The inner folder keeps save.dat from being empty, so a rename cannot replace it, and it
    // gives the test something to find intact at the end.
    fs::create_directories(data / "save.dat" / "photos");
    // A starting record could not be written over the folder, so this is a first run. That is why
    // 45 s are played below: the conversation starts at about 39 s.
    Launch("English", false);
    ASSERT_EQ(Run("frames 1"), 0);
    EXPECT_EQ(Game()["SaveNotice"].get<std::string>().rfind("Progress cannot be kept:", 0), 0u)
        << "said from the start, before any save point";
    EXPECT_EQ(Game()["SaveError"].get<std::string>().rfind((data / "save.dat").string() + " is a folder, not a file", 0), 0u)
        << Game()["SaveError"];

    ASSERT_EQ(Run("seconds 45\nfocus lost\nfocus gained\nframes 1"), 0);
    json d = json::parse(app->DumpJson());
    EXPECT_EQ(d["Game"]["GameAction"], "MainAction");
    EXPECT_GT(d["Game"]["ItemCount"].get<int>(), 0) << "the story runs";
    EXPECT_EQ(app->Finish(0, errors), 1);
    std::fclose(errors);

    std::vector<std::string> names;
    // Lists the top level alone, so a leftover temporary or set-aside file would show up as a
    // second name.
    for (const auto& entry : fs::directory_iterator(data)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"save.dat"}) << "nothing is made beside it";
    EXPECT_TRUE(fs::is_directory(data / "save.dat" / "photos")) << "and nothing in it is touched";
}

TEST_F(SaveFailureTest, StopSignalEndsTheRunBetweenFramesAndSavesAsClosingDoes) {
    struct Case {
        int Signal;
        int Status;
        const char* Name;
    };
    // The status is 128 plus the signal number: 128 + 15 = 143 and 128 + 2 = 130.
    const Case cases[] = {{SIGTERM, 143, "SIGTERM"}, {SIGINT, 130, "SIGINT"}};
    // Without the handlers, raise would end the test process itself.
    engine::StopSignals::Install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Launch("English");
        ASSERT_EQ(Run("seconds 10"), 0);
        // Launch wrote a save, so it is removed here. The file found after Finish can then come
        // from closing alone.
        fs::remove(data / "save.dat");
        int64_t frame = json::parse(app->DumpJson())["frame"]["frame"];
        std::raise(c.Signal);
        EXPECT_EQ(Run("seconds 100000\nframes 5"), c.Status);
        EXPECT_EQ(json::parse(app->DumpJson())["frame"]["frame"], frame) << "no frame runs after the signal";
        EXPECT_NE(Errors().find(std::string("scenario:1: stopped by ") + c.Name), std::string::npos) << Errors();
        EXPECT_EQ(app->Finish(c.Status, errors), c.Status);
        EXPECT_TRUE(fs::exists(data / "save.dat")) << "closing saved the record";
        std::fclose(errors);
        // A stop still standing would end the next pass before it played.
        engine::StopSignals::ResetForTesting();
    }
}

} // namespace
