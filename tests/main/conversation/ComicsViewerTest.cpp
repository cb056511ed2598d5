// The comic viewer's controls through the frame loop: taps hit-tested on screen, keys as the
// window gives them; and the back key's order: what is on top closes first.
#include "ConversationApp.h"

#include <chrono>
#include <thread>

#include "engine/core/Application.h"
#include "engine/render/PictureCache.h"
#include "engine/ui/Text.h"
#include "game/comics/Comics.h"

namespace conversation {
namespace {

// Plays the opening comic of a first run and drives it by taps, keys and the close button, then
// checks the page held, the layout, the language and what the back key closes. Most tests go
// through OpenOpeningComic, which needs an empty data folder, since a saved record would skip the
// comic. Tests with several cases therefore empty the folder and start a new app each time. Viewer
// and PageCount look the objects up by name at each call, so they follow the viewer as it opens
// and closes.
class ComicsViewerTest : public ConversationTest {
protected:
    // A first run: the opening comic plays at once, its first page fading in.
    void OpenOpeningComic() {
        app = FixtureApp();
        app->Launch();
        ASSERT_EQ(app->Run("frames 1"), 0);
        ASSERT_TRUE(game::Comics::IsComicsVisible);
    }
    const game::Comics* Viewer() {
        engine::GameObject* o = app->game().gameObject()->Find("ComicsItem");
        return o ? o->GetComponent<game::Comics>() : nullptr;
    }
    std::string PageCount() {
        engine::GameObject* o = app->game().gameObject()->FindPath("ComicsItem/Content/Page/Text");
        auto* text = o ? o->GetComponent<engine::Text>() : nullptr;
        // A missing label gives a text that no page count equals, so a comparison fails readably
        // instead of following a null pointer.
        return text ? text->text() : "(none)";
    }

    std::unique_ptr<ConversationApp> app;
};

TEST_F(ComicsViewerTest, ATapDuringTheFadeInIsKeptAndTurnsThePageWhenTheFadeEnds) {
    OpenOpeningComic();
    EXPECT_EQ(PageCount(), "1 / 4");
    ASSERT_EQ(Viewer()->comicsMode(), game::Comics::Mode::ShowComics);
    ASSERT_EQ(app->Run("tap 540 960"), 0); // the middle of the picture, during the fade-in
    EXPECT_EQ(Viewer()->QueuedTurns(), 1) << "kept, not dropped";
    ASSERT_EQ(app->Run("seconds 2"), 0);    // fade in, then through black to the next page
    EXPECT_EQ(Viewer()->CurrentImageIndex(), 1);
    EXPECT_EQ(PageCount(), "2 / 4");
    EXPECT_EQ(Viewer()->comicsMode(), game::Comics::Mode::WaitComics);
}

// One key sequence, which may hold several scenario commands, and the page it must end on. Page
// counts from 0 while the label counts from 1, so Page 2 is shown as "3 / 4".
struct TurnCase {
    const char* Keys;
    int Page; // index of the page held afterwards
};

TEST_F(ComicsViewerTest, KeysTurnThePagesOnAndBack) {
    // The 1.5 seconds between two keys let the first turn finish before the next. The last case
    // goes back from the first page and must stay there.
    const TurnCase cases[] = {
        {"key right", 1}, {"key pagedown", 1}, {"key space", 1}, {"key return", 1},
        {"key right\nseconds 1.5\nkey right", 2}, {"key right\nseconds 1.5\nkey left", 0},
        {"key right\nseconds 1.5\nkey pageup", 0}, {"key left", 0},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        fs::remove_all(data);
        fs::create_directories(data);
        OpenOpeningComic();
        ASSERT_EQ(app->Run("seconds 1\n" + std::string(c.Keys) + "\nseconds 1.5"), 0);
        EXPECT_EQ(Viewer()->CurrentImageIndex(), c.Page);
        EXPECT_EQ(PageCount(), std::to_string(c.Page + 1) + " / 4");
        EXPECT_TRUE(game::Comics::IsComicsVisible);
        // Stops the app before the next case removes the data folder it works in.
        app.reset();
    }
}

TEST_F(ComicsViewerTest, ThePastTheLastPageTheCloseButtonAndEscapeCloseTheViewer) {
    for (const char* closing : {"close button", "escape", "back", "past the last page"}) {
        SCOPED_TRACE(closing);
        fs::remove_all(data);
        fs::create_directories(data);
        OpenOpeningComic();
        ASSERT_EQ(app->Run("seconds 1"), 0);
        // The count runs on for the whole process, so the test compares it with its value from
        // before the key.
        int movedToBack = engine::Application::MoveToBackCount();
        std::string what = closing;
        if (what == "close button") {
            app->TapOn(app->game().gameObject()->FindPath("ComicsItem/Content/Close"));
        } else if (what == "past the last page") {
            // Three turns lead from "1 / 4" to "4 / 4", each given time to finish; the fourth key
            // then goes past the end.
            ASSERT_EQ(app->Run("key right\nseconds 1.5\nkey right\nseconds 1.5\nkey right\nseconds 1.5"), 0);
            ASSERT_EQ(PageCount(), "4 / 4");
            ASSERT_EQ(app->Run("key right"), 0);
        } else {
            ASSERT_EQ(app->Run("key " + what), 0);
        }
        ASSERT_EQ(app->Run("seconds 0.6"), 0);
        EXPECT_FALSE(game::Comics::IsComicsVisible);
        EXPECT_EQ(engine::Application::MoveToBackCount(), movedToBack) << "the app stays";
        EXPECT_EQ(app->ActionName(), "FadeOutBlack") << "the start-up goes on";
        app.reset();
    }
}

// Finds an object by its path and gives its rectangle, or null if the path leads nowhere.
engine::RectTransform* Part(ConversationApp& app, const char* path) {
    engine::GameObject* o = app.game().gameObject()->FindPath(path);
    return o ? o->rectTransform() : nullptr;
}

// A window does not turn: the pictures stand upright, as wide as the window; only a screen that
// turns with the device shows them in landscape, the content turned on an upright screen.
TEST_F(ComicsViewerTest, PicturesStandUprightInAWindowAndTurnOnlyWithTheDevice) {
    for (bool turns : {false, true}) {
        SCOPED_TRACE(turns ? "a phone" : "a window");
        fs::remove_all(data);
        fs::create_directories(data);
        // Set before the app starts, so the viewer opens with it. The setting outlives the app and
        // is put back to false after the loop.
        engine::Application::SetScreenTurns(turns);
        OpenOpeningComic();
        ASSERT_EQ(app->Run("seconds 1"), 0);
        engine::RectTransform* content = Part(*app, "ComicsItem/Content");
        engine::RectTransform* picture = Part(*app, "ComicsItem/Content/Picture/Picture1");
        ASSERT_NE(picture, nullptr);
        engine::Rect screen = app->game().rectTransform()->rect();
        // With a square or wide screen the width checks below could not tell the two layouts
        // apart.
        ASSERT_LT(screen.width, screen.height) << "an upright screen";
        if (turns) {
            EXPECT_EQ(content->rotation(), 90);
            // Turned by a quarter, the content's width runs along the screen's height: on a screen
            // of 1080 by 1920 it is 1920 wide.
            EXPECT_EQ(content->rect().width, screen.height);
        } else {
            EXPECT_EQ(content->rotation(), 0);
            EXPECT_EQ(content->rect().width, screen.width);
            // The rectangle leaves out the picture's own zoom, so the scale is multiplied in. For
            // a screen 1080 wide the result must lie between 1080 and 1101.6.
            float shown = picture->rect().width * picture->localScale().x;
            EXPECT_NEAR(shown, screen.width, screen.width * 0.02) << "fitted to the width, zooming slowly";
            EXPECT_GE(shown, screen.width);
        }
        app.reset();
    }
    engine::Application::SetScreenTurns(false);
}

TEST_F(ComicsViewerTest, TheOpeningComicsFirstPageSaysATapMovesOnInThePlayersLanguage) {
    for (const char* language : {"English", "Russian"}) {
        SCOPED_TRACE(language);
        fs::remove_all(data);
        fs::create_directories(data);
        app = FixtureApp();
        // The options are handed over when Launch creates the app, so the language must be chosen
        // before that.
        app->options.Language = language;
        app->Launch();
        ASSERT_EQ(app->Run("seconds 1"), 0);
        engine::GameObject* hint = app->game().gameObject()->FindPath("ComicsItem/Content/Hint");
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->GetComponent<engine::CanvasGroup>()->alpha, 1);
        EXPECT_EQ(hint->Find("Text")->GetComponent<engine::Text>()->text(),
                  std::string(language) == "English" ? "Tap to turn the page" : "Нажмите, чтобы листать");
        ASSERT_EQ(app->Run("key right\nseconds 1.5"), 0);
        // The hint fades to nothing but its object stays, so the pointer found before the turn is
        // still used here.
        EXPECT_EQ(hint->GetComponent<engine::CanvasGroup>()->alpha, 0) << "gone with the first turn";
        app.reset();
    }
}

// A window does not wait for pictures: the fade in to a page holds while its picture is still
// being decoded, so the picture never pops in half way through the fade.
TEST_F(ComicsViewerTest, InAWindowAFadeToAPageWaitsForItsPicture) {
    engine::PictureCache& cache = engine::PictureCache::Instance();
    // Set before the comic opens, so that its first picture is already loaded without the frame
    // waiting for it. The cache is shared by the process, and the last line of the test restores
    // the waiting.
    cache.SetWaitsForPending(false);
    OpenOpeningComic();
    const engine::CanvasGroup* viewer = Viewer()->GetComponent<engine::CanvasGroup>();
    const engine::Image* black = Viewer()->BlackItem.Get();
    // Runs frames until the page is fully shown, at most 1200 of them (20 seconds at 60 per
    // second). Before each frame it checks that nothing shows while the picture is still pending.
    // shownAlpha is passed in because the two fades are measured differently.
    auto fadeHoldsWhileDecoding = [&](const char* path, auto shownAlpha) {
        for (int frame = 0; frame < 60 * 20 && shownAlpha() < 1; ++frame) {
            if (cache.IsPending(path)) {
                EXPECT_EQ(shownAlpha(), 0) << "faded towards " << path << " while it decodes";
            }
            app->Frame();
            // Frames advance game time, not real time, so without this pause the loop could use up
            // its 1200 frames before the decoding ends.
            if (cache.IsPending(path)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(shownAlpha(), 1) << path << " shows in the end";
    };
    // The first page appears with the viewer as a whole, so the viewer's own alpha is the measure.
    fadeHoldsWhileDecoding("art/comics/comics_1_1.png", [&] { return viewer->alpha; });
    // The 0.6 seconds must reach the page change but stop before the black begins to lift.
    ASSERT_EQ(app->Run("seconds 1\nkey right\nseconds 0.6"), 0); // through black: the second page is in place
    ASSERT_EQ(Viewer()->CurrentImageIndex(), 1);
    // Later pages appear from under a black cover, so what shows is one minus its alpha: full
    // black gives 0, a cleared cover gives 1.
    fadeHoldsWhileDecoding("art/comics/comics_1_2.png", [&] { return 1 - black->color().a; });
    cache.SetWaitsForPending(true);
}

TEST_F(ComicsViewerTest, TheTitleIsInThePlayersLanguage) {
    for (const char* language : {"English", "Russian"}) {
        SCOPED_TRACE(language);
        fs::remove_all(data);
        fs::create_directories(data);
        app = FixtureApp();
        app->options.Language = language;
        app->Launch();
        ASSERT_EQ(app->Run("key escape\nseconds 4"), 0); // the comic closed, the title on its way
        bool russian = std::string(language) == "Russian";
        EXPECT_EQ(app->game().Tittle1->sprite(), russian ? "art/title1_ru.png" : "art/title1.png");
        EXPECT_EQ(app->game().Tittle2->sprite(), russian ? "art/title2_ru.png" : "art/title2.png");
        app.reset();
    }
}

TEST_F(ComicsViewerTest, TheBackKeyClosesTheOpenPanelFirstThenSendsTheAppAway) {
    app = FixtureApp();
    // The saved record skips the opening comic, which would otherwise be on top and take the back
    // key first.
    app->SaveRecord({Main});
    app->StartConversation();
    int movedToBack = engine::Application::MoveToBackCount();
    ASSERT_EQ(app->Run("seconds 1\nclick OpenSettings\nseconds 0.5"), 0);
    // The panel blocks touches only while it is open, so this flag tells whether it is.
    ASSERT_TRUE(app->game().Settings->blocksRaycasts);
    ASSERT_EQ(app->Run("key escape\nseconds 0.5"), 0);
    EXPECT_FALSE(app->game().Settings->blocksRaycasts) << "the panel closed";
    EXPECT_EQ(engine::Application::MoveToBackCount(), movedToBack) << "and nothing more";
    ASSERT_EQ(app->Run("key escape\nframes 1"), 0);
    EXPECT_EQ(engine::Application::MoveToBackCount(), movedToBack + 1) << "nothing open: the app goes away";
}

} // namespace
} // namespace conversation
