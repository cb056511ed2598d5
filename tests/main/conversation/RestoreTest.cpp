// Leaving and coming back: the screen a restart shows is the screen the player left, compared
// pixel by pixel (at a choice, at an ending with its choices offered again, after a rewind, inside
// the review branch); the answer given is the one shown, also where both answers lead to the
// same block; the feed follows again after the app regains the focus; the ending card follows a
// change of language.
#include <cstdlib>

#include "ChainStory.h"
#include "ConversationApp.h"
#include "game/items/SelectItem.h"
#include "game/progress/GameRecord.h"
#include "game/story/ReviewBlocks.h"

namespace conversation {
namespace {

// The share of pixels whose colour differs by more than a little in any channel.
double DifferingShare(const engine::Bitmap& a, const engine::Bitmap& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.Pixels.empty()) return 1;
    size_t differing = 0;
    for (size_t i = 0; i < a.Pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a.Pixels[i + c]) - int(b.Pixels[i + c])) > 40) {
                ++differing;
                break;
            }
    return static_cast<double>(differing) / static_cast<double>(a.Pixels.size() / 4);
}

class RestoreTest : public ConversationTest {
protected:
    std::unique_ptr<ConversationApp> ChainApp() {
        auto app = std::make_unique<ConversationApp>(data, WriteChainStory(data, 13), Fixture("terms.csv"));
        app->SaveRecord({ChainBlock(0, 'a')});
        app->StartConversation();
        EXPECT_EQ(app->Run("dt 2\nframes 4"), 0);
        return app;
    }

    // Closes the app as a player would and opens it again; runs until the conversation shows.
    static void Restart(ConversationApp& app) {
        ASSERT_EQ(app.Run("restart\ndt 0.016666667"), 0);
        for (int i = 0; i < 60 * 20 && app.ActionName() != "MainAction"; ++i) app.Frame();
        ASSERT_EQ(app.ActionName(), "MainAction");
        app.Seconds(2); // the splash fades away
    }

    static void ExpectSameScreenAfterRestart(ConversationApp& app) {
        ASSERT_EQ(app.Run("dt 0.016666667\nseconds 10"), 0); // every entrance has ended
        engine::Bitmap before = app.app->CaptureScreen();
        json left = app.Feed();
        Restart(app);
        engine::Bitmap after = app.app->CaptureScreen();
        EXPECT_LT(DifferingShare(before, after), 0.002) << "the screen after the restart is the one left";
        EXPECT_EQ(app.Feed()["items"].size(), left["items"].size());
    }
};

TEST_F(RestoreTest, TheScreenAfterARestartIsTheScreenLeft) {
    struct Case {
        const char* moment;
        bool isChain;
        const char* scenario;
    };
    const Case cases[] = {
        {"a choice waiting for its answer", false, "seconds 8"},
        {"an ending, its choices offered again", false, "seconds 8\nanswer 1\nseconds 4\nanswer 1\nseconds 4"},
        {"after answering again at an ending", false, "seconds 8\nanswer 1\nseconds 4\nanswer 1\nseconds 4\n"
                                                     "answer 2 4\nseconds 4"},
        {"inside the review branch", true, "answer 1\nframes 4\nanswer 1\nframes 4\nanswer 1\nframes 4\nanswer 1\n"
                                           "frames 4\nanswer 1\nframes 4\nanswer 1\nframes 4\nanswer 1\nframes 4\n"
                                           "answer 1\nframes 4\nanswer 1\nframes 4\nanswer 2\nframes 4\nanswer 1\n"
                                           "frames 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        TearDown();
        SetUp();
        std::unique_ptr<ConversationApp> app;
        if (c.isChain) {
            app = ChainApp();
        } else {
            app = FixtureApp();
            app->SaveRecord({Main});
            app->StartConversation();
        }
        ASSERT_EQ(app->Run(c.scenario), 0);
        ExpectSameScreenAfterRestart(*app);
    }
}

// The choice of the built-in review whose two answers both lead on to the same block.
TEST_F(RestoreTest, TheAnswerGivenIsTheAnswerShownAlsoWhereBothLeadToOneBlock) {
    auto app = ChainApp();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(app->Run("answer 1\nframes 4"), 0);
    for (int which : {1, 1, 1, 2}) ASSERT_EQ(app->Run("answer " + std::to_string(which) + "\nframes 4"), 0);
    auto selections = [&] {
        std::vector<int> out;
        json feed = app->Feed();
        for (const auto& item : feed["items"])
            if (item["kind"] == "SelectItem") out.push_back(item["selected"]);
        return out;
    };
    std::vector<int> before = selections();
    ASSERT_EQ(before[13], 2) << "the review's fourth choice, answered 2";
    Restart(*app);
    EXPECT_EQ(selections(), before);
}

TEST_F(RestoreTest, TheFeedFollowsAgainWhenTheFocusComesBackToAViewAtTheEnd) {
    auto app = ChainApp();
    for (int i = 0; i < 8; ++i) ASSERT_EQ(app->Run("answer 1\nframes 4"), 0);
    ASSERT_EQ(app->Run("seconds 3"), 0);
    json atEnd = app->Feed();
    ASSERT_GT(atEnd["contentHeight"].get<double>(), 2 * atEnd["height"].get<double>()) << "a feed longer than the view";
    // The player answers and leaves at once; the next message and choice arrive meanwhile.
    ASSERT_EQ(app->Run("answer 1\nfocus lost\ndt 0.016666667\nseconds 4\nfocus gained\nseconds 2"), 0);
    json back = app->Feed();
    EXPECT_EQ(back["ScrollToItem"], -1) << "following again";
    EXPECT_NEAR(back["contentPosition"].get<double>(),
                std::max(0.0, back["contentHeight"].get<double>() - back["height"].get<double>()), 1.0)
        << "the view shows the choice that arrived";
    EXPECT_EQ(app->Run("answer 1"), 0) << "and it is on screen to be answered";
}

// A feed shorter than the view, left and opened again, or saved with the place of an item in
// view (as an older build saved it): the messages that come next are followed.
TEST_F(RestoreTest, AShortFeedIsFollowedAfterARestart) {
    for (bool savedWithAPlace : {false, true}) {
        SCOPED_TRACE(savedWithAPlace ? "saved with the place of its first item" : "left and opened again");
        TearDown();
        SetUp();
        auto app = ChainApp();
        ASSERT_EQ(app->Run("answer 1\nseconds 3"), 0);
        ASSERT_LT(app->Feed()["contentHeight"].get<double>(), app->Feed()["height"].get<double>()) << "a short feed";
        if (savedWithAPlace) {
            app->app->Stop();
            game::PlayerData record = *game::SaveFile(data).Load().Player;
            record.ScrollToItem = 0; // the first item, on screen in a short feed
            ASSERT_TRUE(game::SaveFile(data).Save(record).Ok);
            ASSERT_EQ(app->app->Start(), "");
        }
        Restart(*app);
        for (int i = 0; i < 6; ++i) ASSERT_EQ(app->Run("answer 1\nseconds 3"), 0);
        json after = app->Feed();
        ASSERT_GT(after["contentHeight"].get<double>(), after["height"].get<double>()) << "the feed outgrew the view";
        EXPECT_EQ(after["ScrollToItem"], -1);
        EXPECT_NEAR(after["contentPosition"].get<double>(), after["contentHeight"].get<double>() - after["height"].get<double>(),
                    1.0)
            << "the view follows the newest message";
    }
}

// Messages arriving after a restart in the middle of a block are followed, also in a window that
// is never told it has the focus again (a desktop without a window manager).
TEST_F(RestoreTest, MessagesArrivingAfterARestartAreFollowed) {
    game::StoryScript story = ShippedStory();
    auto app = ShippedApp(story.MainBlock.ToString());
    app->Seconds(12);
    ASSERT_LT(app->Feed()["contentHeight"].get<double>(), app->Feed()["height"].get<double>()) << "a short feed";
    ASSERT_EQ(app->app->Restart(), "");
    app->Seconds(45);
    json after = app->Feed();
    ASSERT_GT(after["contentHeight"].get<double>(), after["height"].get<double>()) << "the feed outgrew the view";
    EXPECT_EQ(after["ScrollToItem"], -1);
    EXPECT_NEAR(after["contentPosition"].get<double>(), after["contentHeight"].get<double>() - after["height"].get<double>(), 1.0)
        << "the view follows the newest message";
}

TEST_F(RestoreTest, TheEndingCardFollowsAChangeOfLanguage) {
    auto app = FixtureApp();
    app->SaveRecord({Main, No});
    app->StartConversation();
    app->Seconds(5);
    ASSERT_EQ(app->Feed()["items"].back()["text"], "The end.");
    ASSERT_EQ(app->Run("click LanguageButton\nframes 2"), 0);
    EXPECT_EQ(app->Feed()["items"].back()["text"], "Конец.");
}

// In the window a save is written beside the frames; leaving the app still finds it on disk.
TEST_F(RestoreTest, SavesWrittenInTheBackgroundAreOnDiskWhenTheAppLeaves) {
    game::GameRecord::IsSavedInBackground = true;
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    ASSERT_EQ(app->Run("seconds 8\nanswer 1\nframes 2\nfocus lost"), 0);
    game::LoadResult saved = game::SaveFile(data).Load();
    ASSERT_TRUE(saved.Player);
    EXPECT_EQ(saved.Player->History, (std::vector<engine::Guid>{G(Main), G(Yes)}));
    EXPECT_EQ(app->Feed()["SaveError"], "");
    game::GameRecord::IsSavedInBackground = false;
}

} // namespace
} // namespace conversation
