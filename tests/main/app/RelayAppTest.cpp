// The whole app, headless: start-up, the record across restarts, the language at first run,
// damaged saves and the back key, observed through the state dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "RelayApp.h"
#include "engine/io/FileIO.h"
#include "engine/render/PictureCache.h"
#include "engine/core/Resources.h"
#include "engine/localization/Localization.h"
#include "game/app/Game.h"
#include "game/progress/SaveFile.h"
#include "game/story/StoryReader.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The tests start the app on a temporary data folder, drive it with scenario text and judge it by
// the JSON dump, the files left in the folder and the error text. Options fills the start-up
// settings, Run plays a scenario and parses the dump appended to it, and Object picks one scene
// object out of that dump. The folder outlives a Run, so a second Run in the same test is a
// restart on what the first one left, and a test that needs another first run empties the folder
// in between. Saves made with Record and WriteSave must be in place before the Run that loads
// them.
const char* MainBlock = "70bf325d-a916-5bce-9a7e-e6d7723984ee";

class RelayAppTest : public ::testing::Test {
protected:
    // The test name and process id keep tests in parallel processes out of each other's folders.
    // The removal comes first because a process id can come round again after a run that ended
    // without TearDown.
    void SetUp() override {
        data = fs::temp_directory_path() /
               ("relay-app-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        fs::remove_all(data);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(data); }

    // RELAY_ASSETS must be set in the environment, as getenv gives null without it. The language
    // is what the app is told at start, not necessarily one the game offers: "German" leads to the
    // language panel.
    relay::AppOptions Options(const std::string& language) const {
        relay::AppOptions o;
        o.Headless = true;
        o.Assets = std::getenv("RELAY_ASSETS");
        o.DataDir = data.string();
        o.Language = language;
        return o;
    }

    // Runs the scenario, then dumps; returns the dump (null when the run failed).
    json Run(const relay::AppOptions& options, const std::string& scenario, int expectedStatus = 0) {
        // The app lives for this call alone, so two Runs in one test share no app object, just the
        // data folder and process-wide state such as the picture cache.
        relay::RelayApp app(options);
        EXPECT_EQ(app.Start(), "");
        fs::path dump = data / "dump.json";
        FILE* errors = std::tmpfile();
        // The dump goes after the caller's lines, which keeps their numbers in error messages: the
        // second line of a scenario is still reported as scenario:2.
        int status = app.RunHeadless(scenario + "\ndump " + dump.string() + "\n", errors);
        // The app has left the stream at its end, so reading has to start over from the top. At
        // most 4095 bytes are kept, and longer output is cut there.
        std::rewind(errors);
        char buffer[4096] = {};
        lastErrors.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, errors));
        std::fclose(errors);
        EXPECT_EQ(status, expectedStatus) << lastErrors;
        // An earlier Run in the same folder may have left its own dump.json, so after a failure
        // nothing is read and the caller gets a null json.
        if (status != 0) return nullptr;
        return json::parse(*engine::ReadTextFile(dump));
    }

    // The ASSERT leaves this helper alone, not the calling test, which goes on with its next
    // statement.
    void WriteSave(const game::PlayerData& player) { ASSERT_TRUE(game::SaveFile(data).Save(player).Ok); }

    // The history strings must be well-formed GUIDs, as the parse result is used unchecked. The
    // clock value is far from 0, so a test can tell a restored record from a fresh one.
    static game::PlayerData Record(std::vector<std::string> history, std::string language) {
        game::PlayerData p;
        for (auto& g : history) p.History.push_back(*engine::Guid::Parse(g));
        p.Language = std::move(language);
        p.TimeDelta = 42'000'000;
        return p;
    }

    // Compares the full path and returns a copy of the first match. A missing object comes back as
    // null, which a test can compare with nullptr; reading "alpha" from it gives null too, so a
    // check against a number fails instead of crashing.
    static json Object(const json& dump, const std::string& path) {
        for (const auto& o : dump["objects"])
            if (o["path"] == path) return o;
        return nullptr;
    }

    fs::path data;
    // Replaced by each Run, also by a successful one.
    std::string lastErrors;
};

TEST_F(RelayAppTest, RecordSavesOnFocusLossAndRestoresAfterRestart) {
    // 40 s lies just past the start of the conversation, so there is some story time to save.
    // Losing focus writes the file, and the restart has to get its record back from it.
    json d = Run(Options("English"), "seconds 40\nfocus lost\nrestart\nframes 1");
    ASSERT_FALSE(d.is_null());
    EXPECT_TRUE(fs::exists(data / "save.dat"));
    // Story time ran only in the conversation (from about 39 s on: the opening comic plays 32.5 s),
    // and goes on after the restart.
    EXPECT_GT(d["Player"]["TimeDelta"].get<int64_t>(), 10'000'000);
    EXPECT_EQ(d["Player"]["History"], json::array({MainBlock}));
    EXPECT_EQ(d["Player"]["Language"], "English");
    EXPECT_EQ(d["Game"]["GameAction"], "Delay") << "a returning player gets the short chain";
    EXPECT_TRUE(d["Game"]["firstUpdate"].get<bool>());
}

TEST_F(RelayAppTest, FocusLostBeforeTheConversationRunsSavesNothing) {
    // Two seconds end inside the opening comic. The dump is not needed, since the missing file is
    // the evidence, but Run still checks that the scenario succeeded.
    Run(Options("English"), "seconds 2\nfocus lost");
    EXPECT_FALSE(fs::exists(data / "save.dat"));
}

TEST_F(RelayAppTest, StoryClockStandsStillDuringStartUp) {
    // First run: the opening comic, the fade, the titles and the hold come before the conversation.
    json d = Run(Options("English"), "seconds 38");
    EXPECT_EQ(d["Player"]["TimeDelta"], 0);
    EXPECT_NE(d["Game"]["GameAction"], "MainAction");
}

TEST_F(RelayAppTest, FirstRunInAGameLanguageTakesItWithoutAsking) {
    json d = Run(Options("Russian"), "frames 1");
    EXPECT_EQ(d["Player"]["Language"], "Russian");
    EXPECT_EQ(d["Game"]["CurrentLanguage"], "Russian");
    EXPECT_EQ(d["Game"]["GameAction"], "WaitForComics");
    EXPECT_TRUE(d["Game"]["IsComicsVisible"].get<bool>()) << "the opening comic plays at once";
    EXPECT_TRUE(d["Game"]["musicObject"]["playing"].get<bool>()) << "and so does the music";
}

TEST_F(RelayAppTest, FirstRunInAnotherLanguageWaitsForTheLanguagePanel) {
    // German is not among the game's languages, so the game waits with an empty language for as
    // long as nobody picks one.
    json waiting = Run(Options("German"), "seconds 5");
    EXPECT_EQ(waiting["Game"]["GameAction"], "WaitForLanguage");
    EXPECT_EQ(waiting["Player"]["Language"], "");
    EXPECT_EQ(Object(waiting, "Canvas/LanguagePanel")["alpha"], 1) << "the panel has faded in";

    // The second run has to meet the panel as a first run does, so nothing from the run above may
    // remain.
    fs::remove_all(data);
    fs::create_directories(data);
    // 0.4 s leaves a little room for frame steps beyond the 0.35 s fade.
    json chosen = Run(Options("German"), "seconds 1\nclick EnglishLanguage\nseconds 0.4");
    EXPECT_EQ(chosen["Player"]["Language"], "English");
    EXPECT_EQ(Object(chosen, "Canvas/LanguagePanel")["alpha"], 0) << "and out again within 0.35 s";
    EXPECT_EQ(chosen["Game"]["CurrentLanguage"], "English");
    EXPECT_EQ(chosen["Game"]["GameAction"], "WaitForComics") << "the opening comic starts once a language was picked";
    EXPECT_TRUE(chosen["Game"]["IsComicsVisible"].get<bool>());
}

TEST_F(RelayAppTest, OpeningComicPlaysItsFourPicturesThenHandsOverToTheSplash) {
    // The timings 0.5 + 7 + 3 x 8 + 0.5 add up to 32 s before frame steps. 31 s is therefore still
    // inside the comic, and the 33.5 s used below is past its end.
    json playing = Run(Options("English"), "seconds 31");
    EXPECT_TRUE(playing["Game"]["IsComicsVisible"].get<bool>());
    EXPECT_EQ(Object(playing, "Canvas/ComicsItem")["alpha"], 1);
    EXPECT_NE(Object(playing, "Canvas/ComicsItem/Content/Picture/Picture4"), nullptr) << "the fourth picture by 31 s";
    fs::remove_all(data);
    fs::create_directories(data);
    json done = Run(Options("English"), "seconds 33.5");
    EXPECT_FALSE(done["Game"]["IsComicsVisible"].get<bool>()) << "0.5 + 7 + 3 x 8 + 0.5 s, plus frame steps";
    EXPECT_EQ(done["Game"]["GameAction"], "FadeOutBlack");
}

TEST_F(RelayAppTest, ComicsViewerHoldsTheShownAndTheNextPictureAndNoneOnceClosed) {
    engine::PictureCache& cache = engine::PictureCache::Instance();
    // The cache is one instance for the whole process, so pictures loaded by other tests would
    // otherwise count here. It also outlives the app inside Run, which is why it can be looked at
    // afterwards.
    cache.Clear();
    // Lists the held pictures as digits. A picture still being decoded counts as held, so the
    // answer does not hang on decoding speed: picture 1 ready and picture 2 pending give "12".
    auto held = [&] {
        std::string pictures;
        for (int i = 1; i <= 4; ++i) {
            std::string path = "art/comics/comics_1_" + std::to_string(i) + ".png";
            if (cache.IsReady(path) || cache.IsPending(path)) pictures += std::to_string(i);
        }
        return pictures;
    };
    Run(Options("English"), "seconds 2");
    EXPECT_EQ(held(), "12") << "the first picture, and the second decoded ahead";
    fs::remove_all(data);
    fs::create_directories(data);
    // The test does not clear the cache again, so "4" also requires that pictures 1 and 2 from the
    // run before are gone. The fourth picture has no next one to decode ahead.
    Run(Options("English"), "seconds 31");
    EXPECT_EQ(held(), "4") << "the last picture alone";
    fs::remove_all(data);
    fs::create_directories(data);
    Run(Options("English"), "seconds 33.5");
    EXPECT_EQ(held(), "") << "a closed viewer keeps no picture";
}

TEST_F(RelayAppTest, FrameReportHasEveryFrameDrawnAndItsSlowestAndPercentile) {
    relay::AppOptions options = Options("English");
    options.FrameReport = (data / "frames.txt").string();
    Run(options, "frames 30\nseconds 0.5");
    std::optional<std::string> text = engine::ReadTextFile(data / "frames.txt");
    ASSERT_TRUE(text.has_value());
    // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
    // check.
    EXPECT_EQ(text->rfind("frame update_ms rebuild_ms draw_ms total_ms\n", 0), 0u);
    // The newline and the space pin the whole frame number, so 160 or 600 would not match. Half a
    // second makes 30 frames, hence 30 + 30 = 60, and the absent row 61 shows that the dump adds
    // no frame.
    EXPECT_NE(text->find("\n60 "), std::string::npos) << "30 frames, then 30 more for the half second";
    EXPECT_EQ(text->find("\n61 "), std::string::npos);
    EXPECT_NE(text->find("\nmax_ms "), std::string::npos);
    EXPECT_NE(text->find("\np99_ms "), std::string::npos);

    // The parent folder does not exist. The scenario itself can be carried out, so the status 1
    // below comes from the report.
    options.FrameReport = (data / "no such folder" / "frames.txt").string();
    relay::RelayApp app(options);
    ASSERT_EQ(app.Start(), "");
    FILE* errors = std::tmpfile();
    EXPECT_EQ(app.RunHeadless("frames 1", errors), 1) << "a report that cannot be written is an error";
    std::fclose(errors);
}

TEST_F(RelayAppTest, RestoredLanguageTheGameNoLongerOffersBecomesRussian) {
    // The start option says English, yet the result is Russian: an unknown saved language does not
    // fall back to the language given at start. The clock check shows that the rest of the record
    // is kept.
    WriteSave(Record({MainBlock}, "Klingon"));
    json d = Run(Options("English"), "frames 1");
    EXPECT_EQ(d["Player"]["Language"], "Russian");
    EXPECT_EQ(d["Game"]["CurrentLanguage"], "Russian");
    EXPECT_EQ(d["Player"]["TimeDelta"], 42'000'000);
}

// The script is read at start-up beside the term table and timed as the table comes in: in the
// language stored from the last run (the table's second), not the table's first one.
TEST_F(RelayAppTest, TheStoryReadAtStartIsTimedInTheStoredLanguage) {
    // The temporary stream closes at the end of this statement, so the line is on disk before
    // Start. The stored language has to win over the English given in the options.
    std::ofstream(data / engine::Localization::LanguageFileName) << "Russian\n";
    relay::RelayApp app(Options("English"));
    ASSERT_EQ(app.Start(), "");
    FILE* errors = std::tmpfile();
    ASSERT_EQ(app.RunHeadless("frames 1", errors), 0);
    std::fclose(errors);
    ASSERT_NE(game::Game::Instance(), nullptr);

    std::filesystem::path script = engine::Resources::PathOf("data");
    // Delays depend on the language current while the script is read, so the language is set first
    // and the whole script read again. This changes the process-wide language, and after both
    // calls below it stays Russian.
    auto timedIn = [&](const char* language) {
        engine::Localization::Instance().SetCurrentLanguage(language);
        return game::StoryReader::ReadWithReviewBlocks(*engine::ReadTextFile(script), script.string()).Blocks;
    };
    const auto english = timedIn("English"), russian = timedIn("Russian");
    int steps = 0, differing = 0;
    for (const auto& [guid, block] : game::Game::Instance()->Blocks()) {
        // Both lookups below use at(), which throws on a missing block, so the test stops here
        // first. The count check does the same for the step index.
        ASSERT_TRUE(russian.count(guid) && english.count(guid));
        const game::Block& expected = russian.at(guid);
        ASSERT_EQ(block.Count(), expected.Count());
        for (int i = 0; i < block.Count(); ++i, ++steps) {
            EXPECT_EQ(block[i].ShowDelay, expected[i].ShowDelay) << guid.ToString() << " step " << i;
            // Adds 1 for each step whose delay differs between the languages. Without that count
            // the test would also pass if language had no effect on timing, and the step total
            // guards against a loop over next to nothing.
            differing += english.at(guid)[i].ShowDelay != expected[i].ShowDelay;
        }
    }
    EXPECT_GT(steps, 100);
    EXPECT_GT(differing, 10) << "the two languages time the story differently";
}

TEST_F(RelayAppTest, UnreadableSaveIsKeptAsideAndTheStoryStartsFresh) {
    std::ofstream(data / "save.dat", std::ios::binary) << "not a save file";
    json d = Run(Options("English"), "frames 1");
    EXPECT_EQ(d["Player"]["History"], json::array({MainBlock}));
    EXPECT_EQ(*engine::ReadTextFile(data / "save.dat.unreadable"), "not a save file");
}

TEST_F(RelayAppTest, HistoryFromAnEarlierScriptIsCutToItsPlayableStart) {
    // Well formed, so that Record can parse it, but naming no block of the script.
    const char* gone = "00000000-1111-2222-3333-444444444444";
    WriteSave(Record({MainBlock, gone}, "English"));
    json d = Run(Options("English"), "frames 1");
    EXPECT_EQ(d["Player"]["History"], json::array({MainBlock}));
    EXPECT_EQ(d["Player"]["CurrentIndex"], 0);
    EXPECT_TRUE(fs::exists(data / "save.dat.unreadable")) << "the original file is kept";

    // Overwrites save.dat in the same folder. With no playable block left, the story starts afresh
    // and the saved clock of 42'000'000 goes as well. The set-aside copy is checked before this
    // point, while it can only stem from the first record.
    WriteSave(Record({gone}, "English"));
    json fresh = Run(Options("English"), "frames 1");
    EXPECT_EQ(fresh["Player"]["History"], json::array({MainBlock}));
    EXPECT_EQ(fresh["Player"]["TimeDelta"], 0);
}

TEST_F(RelayAppTest, StepNumberOutsideTheBlockIsBroughtWithinIt) {
    struct Case {
        int Saved;
        int Restored; // the main block of the shipped story has more steps than 2
    };
    // -3 rises to 0, 2 stays 2, and 1'000'000 drops to a value that depends on the script. -1 is
    // no possible result, so it marks the case checked by range.
    for (Case c : {Case{-3, 0}, Case{2, 2}, Case{1'000'000, -1}}) {
        game::PlayerData p = Record({MainBlock}, "English");
        p.CurrentIndex = c.Saved;
        WriteSave(p);
        json d = Run(Options("English"), "frames 1");
        int restored = d["Player"]["CurrentIndex"];
        if (c.Restored >= 0) {
            EXPECT_EQ(restored, c.Restored) << c.Saved;
        } else {
            EXPECT_GT(restored, 2) << c.Saved;
            EXPECT_LT(restored, 1'000'000) << c.Saved << ": at most the block's step count";
        }
    }
}

TEST_F(RelayAppTest, BackKeyClosesTheOpeningComicFirstThenSendsTheAppToTheBackAndKeepsItRunning) {
    // The first back key is used up by the comic, so the app is not moved. The second run presses
    // it again with the comic gone, and then the app goes to the back once, without a save as the
    // conversation has not begun.
    json closed = Run(Options("English"), "seconds 1\nback\nseconds 1");
    EXPECT_EQ(closed["application"]["movedToBack"], 0);
    EXPECT_FALSE(closed["Game"]["IsComicsVisible"].get<bool>());
    fs::remove_all(data);
    fs::create_directories(data);
    json d = Run(Options("English"), "seconds 1\nback\nseconds 1\nback\nframes 1");
    EXPECT_EQ(d["application"]["movedToBack"], 1);
    EXPECT_FALSE(fs::exists(data / "save.dat"));
}

TEST_F(RelayAppTest, StartAtBeginsAFreshRecordAtThatBlock) {
    relay::AppOptions o = Options("English");
    o.StartAt = "d4ef111f-64fe-49d7-b534-86a2a34cdf5f";
    // With no save in the folder, the history holds the given block alone and the main block is
    // not put before it.
    json d = Run(o, "frames 1");
    EXPECT_EQ(d["Player"]["History"], json::array({o.StartAt}));
    EXPECT_EQ(d["Game"]["CurrentBlock"], o.StartAt);
}

TEST_F(RelayAppTest, BrokenStoryStopsTheRunWithFileAndLine) {
    relay::AppOptions o = Options("English");
    o.Story = std::string(std::getenv("RELAY_FIXTURES")) + "/app/broken_story.xml";
    // RELAY_FIXTURES must be set too. Run still expects Start to succeed, so the story error has
    // to surface from the headless run, as status 1.
    Run(o, "frames 1", 1);
    EXPECT_NE(lastErrors.find("broken_story.xml:5"), std::string::npos) << lastErrors;
    EXPECT_NE(lastErrors.find("GUID"), std::string::npos) << lastErrors;
}

TEST_F(RelayAppTest, ScenarioCommandThatCannotBeCarriedOutNamesItsLine) {
    Run(Options("English"), "frames 1\nclick Canvas/NoSuchThing", 2);
    EXPECT_NE(lastErrors.find("scenario:2: no object at 'Canvas/NoSuchThing'"), std::string::npos) << lastErrors;
}

} // namespace
