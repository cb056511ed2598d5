// The ending cards through the frame loop: each shows its own title (or the generic one) and how
// many of the story's endings the player has found, each counted once across re-answers and
// restarts, kept in the data folder apart from the save.
#include "ConversationApp.h"

#include <fstream>

#include "engine/core/Application.h"
#include "engine/io/FileIO.h"
#include "engine/ui/Text.h"
#include "game/progress/EndingsFound.h"

namespace conversation {
namespace {

// Plays a story to its endings and checks the count of endings in the three places it appears: the
// ending card, the settings panel and the file in the data folder. Each test creates `app` itself,
// since the story differs and one test has to put a file in the data folder first. Keys 1 and 2
// give answers, and at an ending they answer the last choice again, which is how one run reaches
// several endings. Steps of 2 s or more skip the story's delays, while panel animations are run in
// short frames.
class EndingsFoundTest : public ConversationTest {
protected:
    // Takes a new dump at each call, so it follows re-answers; the last item is the ending card
    // only while the story stands at an ending.
    json Ending() { return app->Feed()["items"].back(); }
    void Restart() {
        ASSERT_EQ(app->Run("restart\ndt 0.016666667"), 0);
        // At 60 frames a second the limit is 20 s, so a restart that never gets back to the
        // conversation fails the next assertion instead of hanging. A failed ASSERT here leaves
        // only this helper, not the calling test.
        for (int i = 0; i < 60 * 20 && app->ActionName() != "MainAction"; ++i) app->Frame();
        ASSERT_EQ(app->ActionName(), "MainAction");
    }
    std::unique_ptr<ConversationApp> app;
};

TEST_F(EndingsFoundTest, EachEndingCardHasItsTitleAndTheEndingsFoundEachCountedOnce) {
    app = FixtureApp();
    app->SaveRecord({Main});
    // Key 1 then key 2 leads to YesRight, the first ending found.
    app->StartConversation();
    // The fixture story has three endings: No, YesLeft and YesRight (the only one with a title).
    ASSERT_EQ(app->Run("dt 2\nframes 4\nkey 1\nframes 3\nkey 2\nframes 3"), 0);
    ASSERT_EQ(Ending()["kind"], "FinalItem");
    EXPECT_EQ(Ending()["title"], "Right");
    EXPECT_EQ(Ending()["endingsFound"], "Endings found: 1 of 3");

    ASSERT_EQ(app->Run("key 1\nframes 3"), 0); // re-answered: YesLeft
    EXPECT_EQ(Ending()["title"], "The end") << "an ending without a title of its own";
    EXPECT_EQ(Ending()["endingsFound"], "Endings found: 2 of 3");
    ASSERT_EQ(app->Run("key 2\nframes 3"), 0); // YesRight again
    EXPECT_EQ(Ending()["endingsFound"], "Endings found: 2 of 3") << "found before: counted once";

    Restart();
    EXPECT_EQ(Ending()["title"], "Right");
    EXPECT_EQ(Ending()["endingsFound"], "Endings found: 2 of 3") << "the restored card counts it once too";
    // Read after the restart, so the file also shows that restoring the card added no second line.
    // Endings stand in the order found, YesRight before YesLeft, although the latest answer was
    // YesRight.
    std::optional<std::string> file = engine::ReadTextFile(data / game::EndingsFound::FileName);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(*file, std::string("relay endings 1\n") + YesRight + "\n" + YesLeft + "\n");

    ASSERT_EQ(app->Run("click OpenSettings\nseconds 0.5\nclick LanguageButton\nframes 2"), 0);
    EXPECT_EQ(Ending()["title"], "Направо") << "in the player's language";
    EXPECT_EQ(Ending()["endingsFound"], "Найдено концовок: 2 из 3");
}

TEST_F(EndingsFoundTest, TheSettingsPanelListsTheEndingsFound) {
    app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    ASSERT_EQ(app->Run("click OpenSettings\nseconds 0.5"), 0);
    // Looks the label up again at each call, so the same path serves before and after the endings
    // are found.
    auto label = [&](const char* path) { return app->game().gameObject()->FindPath(path)->GetComponent<engine::Text>()->text(); };
    EXPECT_EQ(label("Settings/Panel/EndingsButton/Label"), "Endings: 0 of 3");
    app->TapOn(app->game().EndingsButton->gameObject());
    ASSERT_EQ(app->Run("seconds 0.5"), 0);
    EXPECT_TRUE(app->game().EndingsView().IsOpen());
    EXPECT_EQ(app->game().EndingsList->text(), "No ending found yet.");
    // The first escape closes the endings panel and the second the settings; each gets half a
    // second to finish before the next check or key.
    ASSERT_EQ(app->Run("key escape\nseconds 0.5\nkey escape\nseconds 0.5"), 0);
    EXPECT_FALSE(app->game().EndingsView().IsOpen());
    EXPECT_FALSE(app->game().Settings->blocksRaycasts);

    // Keys 1 and 2 reach YesRight, then key 1 re-answers to YesLeft, giving 2 of 3. The short
    // frame time is set again at the end for the panel animations that follow.
    ASSERT_EQ(app->Run("dt 2\nframes 4\nkey 1\nframes 3\nkey 2\nframes 3\nkey 1\nframes 3\ndt 0.016666667"), 0);
    ASSERT_EQ(app->Run("click OpenSettings\nseconds 0.5"), 0);
    EXPECT_EQ(label("Settings/Panel/EndingsButton/Label"), "Endings: 2 of 3");
    app->TapOn(app->game().EndingsButton->gameObject());
    ASSERT_EQ(app->Run("seconds 0.5"), 0);
    EXPECT_EQ(app->game().EndingsList->text(), "Right\nThe end") << "in the order found";
    EXPECT_FALSE(app->game().EndingsComics2->IsInteractable()) << "no comic ending found: nothing to watch again";
    EXPECT_FALSE(app->game().EndingsComics3->IsInteractable());
}

// A comic unlocked by its ending is watched again from the endings panel; the back key then
// closes what is on top, one at a time: the comic, the endings panel, the settings, and only
// then sends the app away.
TEST_F(EndingsFoundTest, AComicUnlockedIsWatchedAgainFromTheSettingsAndTheBackKeyUnwindsIt) {
    app = ShippedApp("d4ef111f-64fe-49d7-b534-86a2a34cdf5f");
    // 200 frames of 5 s cover 1000 s of story time, enough to reach the ending; the next second
    // runs in short frames before the settings are opened.
    ASSERT_EQ(app->Run("dt 5\nframes 200\ndt 0.016666667\nseconds 1"), 0);
    ASSERT_TRUE(app->game().IsEnd());
    ASSERT_EQ(app->Run("click OpenSettings\nseconds 0.5"), 0);
    app->TapOn(app->game().EndingsButton->gameObject());
    ASSERT_EQ(app->Run("seconds 0.5"), 0);
    ASSERT_TRUE(app->game().EndingsComics2->IsInteractable()) << "the light, unlocked";
    EXPECT_FALSE(app->game().EndingsComics3->IsInteractable());
    app->TapOn(app->game().EndingsComics2->gameObject());
    ASSERT_EQ(app->Run("seconds 1"), 0);
    ASSERT_TRUE(app->Dump()["Game"]["IsComicsVisible"].get<bool>());

    // The counter belongs to the application and not to this test's app, so the checks compare
    // with its value here instead of with zero.
    int movedToBack = engine::Application::MoveToBackCount();
    ASSERT_EQ(app->Run("key escape\nseconds 0.6"), 0);
    EXPECT_FALSE(app->Dump()["Game"]["IsComicsVisible"].get<bool>()) << "the comic first";
    EXPECT_TRUE(app->game().EndingsView().IsOpen());
    ASSERT_EQ(app->Run("key escape\nseconds 0.5"), 0);
    EXPECT_FALSE(app->game().EndingsView().IsOpen()) << "then the endings";
    EXPECT_TRUE(app->game().Settings->blocksRaycasts);
    ASSERT_EQ(app->Run("key escape\nseconds 0.5"), 0);
    EXPECT_FALSE(app->game().Settings->blocksRaycasts) << "then the settings";
    // The three escapes so far were each used up by something open on screen, so none reached the
    // application.
    EXPECT_EQ(engine::Application::MoveToBackCount(), movedToBack);
    ASSERT_EQ(app->Run("key escape\nframes 1"), 0);
    EXPECT_EQ(engine::Application::MoveToBackCount(), movedToBack + 1) << "and only then the app";
}

TEST_F(EndingsFoundTest, ADamagedEndingsFileCountsAsNoneFoundAndTheGamePlaysOn) {
    // Written before the app exists, so the game meets the damaged file from its start; the
    // temporary stream closes at the end of the statement, which puts the bytes on disk. The
    // length 11 covers the two bytes that are not valid UTF-8, the space, the word and the line
    // break.
    std::ofstream(data / game::EndingsFound::FileName) << std::string("\xff\xfe garbage\n", 11);
    app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    ASSERT_EQ(app->Run("dt 2\nframes 4\nkey 1\nframes 3\nkey 2\nframes 3"), 0);
    // The count begins from none, so the first ending reached makes it 1.
    EXPECT_EQ(Ending()["endingsFound"], "Endings found: 1 of 3");
}

} // namespace
} // namespace conversation
