// Every button says what it did or why it could not, through the frame loop: the rating link
// shows its address when no browser opens, the test crash says where it wrote its report.
#include "ConversationApp.h"

#include "engine/core/Application.h"
#include "engine/ui/Text.h"
#include "game/settings/SettingsPanel.h"

namespace conversation {
namespace {

// Presses the settings panel's rating and test-crash buttons through scenario commands and reads
// the toast that follows. ToastText gives the text only while the toast's alpha is above zero, so
// an empty string means nothing is shown. The app is a field so that ToastText can reach it, and a
// test that runs several cases builds it anew for each.
class ButtonFeedbackTest : public ConversationTest {
protected:
    std::string ToastText() {
        engine::GameObject* label = app->game().Toast->gameObject()->Find("Text");
        return app->game().Toast->alpha > 0 ? label->GetComponent<engine::Text>()->text() : "";
    }
    std::unique_ptr<ConversationApp> app;
};

TEST_F(ButtonFeedbackTest, TheRatingLinkShowsItsAddressWhenNoBrowserOpens) {
    for (bool browser : {false, true}) {
        SCOPED_TRACE(browser ? "a browser opens" : "no browser");
        fs::remove_all(data);
        fs::create_directories(data);
        app = FixtureApp();
        app->SaveRecord({Main});
        app->StartConversation();
        // Returning true reports that a browser opened. The other case installs no handler, which
        // stands for a machine without a browser.
        if (browser) engine::Application::SetOpenURLHandler([](const std::string&) { return true; });
        ASSERT_EQ(app->Run("click OpenSettings\nseconds 0.5\nclick RateButton\nseconds 0.5"), 0);
        // The address is recorded in both cases, so the expected message can be built from it.
        const std::string& address = engine::Application::OpenedURLs().back();
        if (browser) {
            EXPECT_EQ(ToastText(), "") << "the browser says it";
        } else {
            EXPECT_EQ(ToastText(), "No browser opened. To rate the game, visit " + address);
            ASSERT_EQ(app->Run("seconds 6"), 0);
            EXPECT_EQ(ToastText(), "") << "gone after a few seconds";
        }
        // The handler belongs to the process, not to the app, so it is cleared before the next
        // case or test.
        engine::Application::SetOpenURLHandler({});
        app.reset();
    }
}

TEST_F(ButtonFeedbackTest, TheTestCrashSaysWhereItWroteItsReport) {
    app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    std::string clicks;
    for (int i = 0; i < 6; ++i) clicks += "click Canvas/Settings/Panel/Caption\nframes 2\n";
    ASSERT_EQ(app->Run("click OpenSettings\nseconds 0.5\n" + clicks + "seconds 0.5\nclick CheatsCrashButton\nseconds 0.5"), 0);
    std::string said = ToastText();
    const std::string prefix = "Test crash report written to ";
    // Searching backwards from position 0 can match only at the start. This is an ASSERT because
    // substr below throws if the text is shorter than the prefix.
    ASSERT_EQ(said.rfind(prefix, 0), 0u) << said;
    EXPECT_TRUE(fs::exists(said.substr(prefix.size()))) << "the file named is there";
}

} // namespace
} // namespace conversation
