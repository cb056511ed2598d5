// The keyboard of the desktop window, through the same runner and frame loop as the window: each
// key does what the touch it stands for does, and nothing where that touch could not reach.
#include "ConversationApp.h"

#include "engine/io/FileIO.h"
#include "game/items/SelectItem.h"
#include "game/story/StoryExamples.h"
#include "game/story/StoryPaths.h"
#include "game/story/StoryReader.h"

namespace conversation {
namespace {

// The array becomes a vector by the JSON type's implicit conversion. The dump is a snapshot, so
// every check takes a new one after the keys have run.
std::vector<std::string> History(const json& dump) { return dump["Player"]["History"]; }

class KeyboardTest : public ConversationTest {};

// The record holds only the first block, so both answers come from keys. Each is checked by the
// block it adds to the history: 1 at Main adds Yes, and 2 at Yes adds YesRight.
TEST_F(KeyboardTest, AnswerKeysAnswerTheNewestChoiceAndAtAnEndingTheChoiceInView) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    // Four frames of 2 s carry the clock 8 s on, enough for the choice to be up before the key;
    // the three frames after it bring the next choice up in the same way.
    ASSERT_EQ(app->Run("dt 2\nframes 4\nkey 1\nframes 3"), 0);
    EXPECT_EQ(History(app->Dump()), (std::vector<std::string>{Main, Yes}));
    ASSERT_EQ(app->Run("key 2\nframes 3"), 0);
    json ended = app->Dump();
    ASSERT_TRUE(ended["Game"]["IsEnd"].get<bool>());
    EXPECT_EQ(History(ended), (std::vector<std::string>{Main, Yes, YesRight}));

    // At the ending the newest choice on screen takes the other answer; the one taken is not
    // pressable, as on screen.
    ASSERT_EQ(app->Run("key 2\nframes 3"), 0);
    EXPECT_EQ(History(app->Dump()), (std::vector<std::string>{Main, Yes, YesRight})) << "2 was the answer taken";
    ASSERT_EQ(app->Run("key 1\nframes 3"), 0);
    json again = app->Dump();
    // The other answer replaces the last entry instead of adding one, so the history still holds
    // three blocks.
    EXPECT_EQ(History(again), (std::vector<std::string>{Main, Yes, YesLeft}));
    EXPECT_TRUE(again["Game"]["IsEnd"].get<bool>());
}

// At an ending the keyboard reaches every choice: Up/Down move a visible focus, Enter answers
// with the answer the focused choice offers again, 1 and 2 press its buttons.
TEST_F(KeyboardTest, AtAnEndingUpAndDownMoveAVisibleFocusAcrossTheChoicesAndEnterAnswersIt) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    // Plays Main, Yes, YesRight to an ending in coarse 2 s steps, then returns to steps of a
    // sixtieth of a second, so that what follows runs at an ordinary frame rate.
    ASSERT_EQ(app->Run("dt 2\nframes 4\nkey 1\nframes 3\nkey 2\nframes 3\ndt 0.016666667"), 0);
    ASSERT_TRUE(app->game().IsEnd());
    // Held by reference, so the checks after each Run read the focus as it then stands.
    const game::EndingFocus& focus = app->game().Focus();
    EXPECT_FALSE(focus.IsShown()) << "no focus until the keyboard is used";
    // Gives null for an item that is not a choice. The alpha helper below dereferences the result
    // unchecked, so an index must be known to be a choice before it goes there.
    auto choiceAt = [&](size_t index) { return dynamic_cast<const game::SelectItem*>(app->game().Items()[index].GuiItem()); };
    auto frameAlpha = [&](size_t index, const char* button) {
        const engine::GameObject* frame = choiceAt(index)->gameObject()->FindPath(std::string(button) + "/Focus");
        // A missing frame gives -1, which fails the check for a shown frame (1) as well as the one
        // for a hidden frame (0).
        return frame ? frame->GetComponent<engine::CanvasGroup>()->alpha : -1.0f;
    };

    ASSERT_EQ(app->Run("key up\nseconds 1"), 0);
    ASSERT_TRUE(focus.IsShown());
    size_t newest = *focus.FocusedItem();
    ASSERT_NE(choiceAt(newest), nullptr);
    // The last answer given was 2, so the answer on offer is 1 and the frame belongs round
    // Select1.
    EXPECT_EQ(choiceAt(newest)->Selected(), 2);
    EXPECT_EQ(frameAlpha(newest, "Select1"), 1) << "the frame round the answer offered again";
    EXPECT_EQ(frameAlpha(newest, "Select2"), 0) << "not round the one taken";

    ASSERT_EQ(app->Run("key up\nseconds 1"), 0);
    // The focus is an index into the feed, where later items have higher indices, so moving up
    // must give a smaller number.
    size_t older = *focus.FocusedItem();
    EXPECT_LT(older, newest);
    EXPECT_EQ(choiceAt(older)->Selected(), 1);
    EXPECT_FALSE(choiceAt(newest)->IsFocused());
    EXPECT_EQ(frameAlpha(newest, "Select1"), 0);
    EXPECT_TRUE(choiceAt(older)->gameObject()->activeSelf()) << "the focused choice is in view";
    ASSERT_EQ(app->Run("key up\nframes 1"), 0);
    EXPECT_EQ(*focus.FocusedItem(), older) << "the first choice is the last one up";

    // The first press returns to the newest choice and the second must stay there; with one press
    // alone, a focus that ran past the last choice would go unnoticed.
    ASSERT_EQ(app->Run("key down\nframes 1\nkey down\nframes 1"), 0);
    EXPECT_EQ(*focus.FocusedItem(), newest) << "and the newest the last one down";
    ASSERT_EQ(app->Run("key 2\nframes 3"), 0);
    EXPECT_EQ(History(app->Dump()), (std::vector<std::string>{Main, Yes, YesRight})) << "2 was the answer taken";

    // Up goes back to the first choice, where 1 was taken, so Enter gives 2. Answering an earlier
    // choice drops everything after it: Main, Yes, YesRight becomes Main, No. The 2 s steps then
    // bring the new ending in.
    ASSERT_EQ(app->Run("key up\nframes 1\nkey return\ndt 2\nframes 3\ndt 0.016666667"), 0);
    EXPECT_EQ(History(app->Dump()), (std::vector<std::string>{Main, No})) << "Enter gave the other answer of the first choice";
    ASSERT_TRUE(app->game().IsEnd());
    EXPECT_FALSE(focus.IsShown()) << "a new ending starts without a focus";
    ASSERT_EQ(app->Run("key return\nframes 1"), 0);
    EXPECT_TRUE(focus.IsShown()) << "Enter without a focus shows it first";
    EXPECT_EQ(History(app->Dump()), (std::vector<std::string>{Main, No}));
}

// An answer key needs its choice in view: the first press only scrolls there, and the second one
// answers.
TEST_F(KeyboardTest, AnAnswerKeyForAChoiceScrolledAwayFirstBringsItBack) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    // One answer leaves the second choice waiting, and the new window size makes the feed outgrow
    // the view, without which nothing could be scrolled away. Two frames let the layout take the
    // new size.
    ASSERT_EQ(app->Run("dt 2\nframes 4\nkey 1\nframes 3\nresize 400 1920\nframes 2"), 0);
    game::Game& g = app->game();
    ASSERT_GT(g.ContentHeight(), g.Height()) << "the feed must be longer than the screen";
    ASSERT_EQ(app->Run("dt 0.016666667\nkey home\nseconds 1"), 0);
    ASSERT_EQ(g.ContentPosition(), 0);
    const auto* newest = dynamic_cast<const game::SelectItem*>(g.Items().back().GuiItem());
    ASSERT_NE(newest, nullptr);
    // An item outside the view has its object switched off, so activeSelf tells whether the player
    // can see it.
    ASSERT_FALSE(newest->gameObject()->activeSelf()) << "the newest choice is off screen at the top";

    ASSERT_EQ(app->Run("key 1\nseconds 1"), 0);
    EXPECT_EQ(History(app->Dump()), (std::vector<std::string>{Main, Yes})) << "not answered unseen";
    EXPECT_TRUE(newest->gameObject()->activeSelf()) << "scrolled back into view";
    ASSERT_EQ(app->Run("key 1\nframes 3"), 0);
    EXPECT_EQ(History(app->Dump()), (std::vector<std::string>{Main, Yes, YesLeft}));
}

TEST_F(KeyboardTest, SpaceAndEnterHurryTheNextMessageAsATapDoes) {
    for (const char* key : {"space", "return"}) {
        SCOPED_TRACE(key);
        auto app = FixtureApp();
        // Saved again for each key, so the second pass starts at the first block too and does not
        // go on from where the first one stopped.
        app->SaveRecord({Main});
        app->StartConversation();
        app->Frame(1.5f); // the first message is shown; the next is due at 2.34 s
        ASSERT_EQ(app->Feed()["items"].size(), 1u);
        ASSERT_EQ(app->Run(std::string("key ") + key + "\nframes 1"), 0);
        EXPECT_EQ(app->Feed()["items"].size(), 2u);
        app.reset();
    }
}

// A script of keys, run once the feed rests at its end, and the word that picks the check made
// afterwards. A word other than top, end or up is checked as down.
struct ScrollCase {
    const char* Keys;
    const char* Expected; // "top", "end", "up", "down" from the end
};

TEST_F(KeyboardTest, ScrollKeysMoveTheFeed) {
    const ScrollCase cases[] = {
        {"key home\nseconds 1", "top"},
        {"key home\nseconds 1\nkey end\nseconds 1", "end"},
        {"key pageup\nseconds 1", "up"},
        {"key home\nseconds 1\nkey pagedown\nseconds 1", "down"},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        auto app = FixtureApp();
        app->SaveRecord({Main});
        app->StartConversation();
        // Two answers lead to an ending, and the last second at small steps lets the feed come to
        // rest at its end before the position is measured.
        ASSERT_EQ(app->Run("dt 2\nframes 4\nkey 1\nframes 3\nkey 1\nframes 3\ndt 0.016666667\nseconds 1"), 0);
        game::Game& g = app->game();
        // The furthest scroll position: zero is the top, and a feed of 2500 in a view of 1920
        // would end at 580.
        float end = g.ContentHeight() - g.Height();
        ASSERT_GT(end, 0) << "the feed at the ending is longer than the screen";
        ASSERT_NEAR(g.ContentPosition(), end, 1);
        ASSERT_EQ(app->Run(c.Keys), 0);
        // Copied into a string so that the comparisons below are of text and not of pointers.
        std::string expected = c.Expected;
        float at = g.ContentPosition();
        if (expected == "top") {
            EXPECT_EQ(at, 0);
        } else if (expected == "end") {
            EXPECT_NEAR(at, end, 1);
        } else if (expected == "up") {
            // Page Up starts from the end and Page Down from the top, so each is measured from its
            // own start; 30 is a least distance, not the size of a page.
            EXPECT_LT(at, end - 30);
        } else {
            EXPECT_GT(at, 30);
        }
        app.reset();
    }
}

// Before an ending the arrows are wheel notches (at an ending they move the focus, above).
TEST_F(KeyboardTest, ArrowKeysScrollByANotchAtAChoice) {
    for (const char* arrow : {"up", "down"}) {
        SCOPED_TRACE(arrow);
        auto app = FixtureApp();
        app->SaveRecord({Main});
        app->StartConversation();
        // Only one answer is given, so the story stands at its second choice and not at an ending,
        // where the arrows would move the focus.
        ASSERT_EQ(app->Run("dt 2\nframes 4\nkey 1\nframes 3\nresize 400 1920\nframes 2\ndt 0.016666667\nseconds 1"), 0);
        game::Game& g = app->game();
        ASSERT_FALSE(g.IsEnd());
        float end = g.ContentHeight() - g.Height();
        // More than 60 leaves room for a notch of over 30 in either direction.
        ASSERT_GT(end, 60) << "the feed must be longer than the screen";
        // The feed rests at its end, where Down has nowhere to go, so that case begins at the top.
        if (std::string(arrow) == "down") {
            ASSERT_EQ(app->Run("key home\nseconds 1"), 0);
        }
        float before = g.ContentPosition();
        ASSERT_EQ(app->Run(std::string("key ") + arrow + "\nseconds 1"), 0);
        if (std::string(arrow) == "up") EXPECT_LT(g.ContentPosition(), before - 30);
        else EXPECT_GT(g.ContentPosition(), before + 30);
        app.reset();
    }
}

TEST_F(KeyboardTest, KeysDoNothingWhileAPanelCoversTheFeed) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    ASSERT_EQ(app->Run("dt 2\nframes 4\nclick OpenSettings\nkey 1\nframes 3"), 0);
    EXPECT_EQ(History(app->Dump()), (std::vector<std::string>{Main})) << "the settings panel covers the choice";
    ASSERT_EQ(app->Run("click CloseSettings\nkey 1\nframes 3"), 0);
    EXPECT_EQ(History(app->Dump()), (std::vector<std::string>{Main, Yes}));
}

TEST_F(KeyboardTest, AnswerKeysPickALanguageOnTheLanguagePanel) {
    const std::pair<const char*, const char*> cases[] = {{"1", "English"}, {"2", "Russian"}};
    for (auto [key, language] : cases) {
        SCOPED_TRACE(key);
        // Clears what the pass before left on disk; a language saved there could keep the panel
        // from asking again.
        fs::remove_all(data);
        fs::create_directories(data);
        auto app = FixtureApp();
        app->options.Language = "German"; // not one of the game's: the panel asks on the first run
        app->Launch();
        ASSERT_EQ(app->Run("seconds 3"), 0);
        ASSERT_TRUE(app->game().IsLanguagePanelBlocking());
        ASSERT_EQ(app->Run(std::string("key ") + key + "\nframes 2"), 0);
        EXPECT_EQ(app->Dump()["Game"]["CurrentLanguage"], language);
        EXPECT_FALSE(app->game().IsLanguagePanelBlocking());
        app.reset();
    }
}

// True only when the last item is a choice with no answer yet, which Selected gives as 0. The cast
// yields null for other kinds of item, and they count as not waiting.
bool WaitsForAnAnswer(game::Game& g) {
    if (g.Items().empty()) return false;
    auto* choice = dynamic_cast<const game::SelectItem*>(g.Items().back().GuiItem());
    return choice && choice->Selected() == 0;
}

// Presses Space every 0.2 s until the newest choice waits or the story ends, then gives the
// choice a second and a half for its entrance; false after a thousand presses.
bool HurryToTheNextHold(ConversationApp& app) {
    for (int i = 0; i < 1000; ++i) {
        // Checked before each press, so Space is not sent to a choice that already waits. An
        // ending also returns true, so callers must ask IsEnd to tell the two apart.
        if (app.game().IsEnd() || WaitsForAnAnswer(app.game())) return app.Run("seconds 1.5") == 0;
        if (app.Run("key space\nseconds 0.2") != 0) return false;
    }
    return false;
}

// From the very first start (the opening comic, the title) to an ending with nothing but keys,
// along the shortest answer list of the story.
TEST_F(KeyboardTest, TheShippedStoryIsPlayedToAnEndingWithKeysAlone) {
    game::StoryScript story = ShippedStory();
    std::vector<game::ExamplePath> examples = game::StoryExamples::ShortestPaths(story);
    ASSERT_FALSE(examples.empty());
    const game::ExamplePath& example = examples.front();
    auto app = std::make_unique<ConversationApp>(data, fs::path(), fs::path());
    app->Launch();
    // The step of 0.1 s stays in force for the rest of the test, so each 0.2 s wait while hurrying
    // is two frames.
    ASSERT_EQ(app->Run("dt 0.1\nseconds 45"), 0);
    ASSERT_EQ(app->ActionName(), "MainAction") << "the opening comic and the title have passed";
    for (size_t i = 0; i < example.Answers.size(); ++i) {
        ASSERT_TRUE(HurryToTheNextHold(*app)) << "before answer " << i + 1;
        ASSERT_FALSE(app->game().IsEnd()) << "ended before answer " << i + 1;
        ASSERT_EQ(app->Run("key " + std::to_string(example.Answers[i])), 0);
        // After this answer the game puts a question that is not in the example's list. It has to
        // be answered here, or each later answer would go to the choice before its own.
        if (i + 1 == game::StoryPaths::ReviewAnswer) {
            ASSERT_TRUE(HurryToTheNextHold(*app));
            ASSERT_EQ(app->Run("key 2"), 0); // "not now": back into the story
        }
    }
    ASSERT_TRUE(HurryToTheNextHold(*app));
    EXPECT_TRUE(app->game().IsEnd());
    // Reaching some ending is not enough: the last block must be the one this answer list leads
    // to.
    EXPECT_EQ(app->game().Player().History.back(), example.Ending);
}

} // namespace
} // namespace conversation
