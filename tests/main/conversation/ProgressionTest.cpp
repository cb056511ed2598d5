// The story's progression through the real frame loop: steps at their due times, a choice that
// holds the story, an answer given by a tap on screen, the rewind after an ending.
#include "ConversationApp.h"

#include <cmath>
#include <limits>

#include "engine/core/Application.h"

#include "engine/ui/Button.h"
#include "game/items/SelectItem.h"

namespace conversation {
namespace {

constexpr engine::Ticks Second = engine::TicksPerSecond;
constexpr engine::Ticks Ms = engine::TicksPerMillisecond;

std::vector<engine::Ticks> StartTimes(const json& feed) {
    std::vector<engine::Ticks> times;
    for (const auto& item : feed["items"]) times.push_back(item["StartTime"]);
    return times;
}

std::vector<std::string> History(const json& dump) { return dump["Player"]["History"]; }

const game::SelectItem* ChoiceAt(game::Game& g, size_t index) {
    return dynamic_cast<const game::SelectItem*>(g.Items().at(index).GuiItem());
}

class ProgressionTest : public ConversationTest {};

TEST_F(ProgressionTest, DueStepsAppearTogetherEachWithItsOwnStartTimeUntilAChoiceHolds) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();

    app->Frame(3.0f); // the clock reaches 3 s: the steps due at 1 s and 2.34 s
    json first = app->Feed();
    EXPECT_EQ(StartTimes(first), (std::vector<engine::Ticks>{1 * Second, 2340 * Ms}));
    EXPECT_FALSE(first["messageSoundObject"]["exists"].get<bool>()) << "the first conversation frame plays no sound";

    app->Frame(3.0f); // 6 s: the wait, a message and the choice fall due in one frame
    json second = app->Feed();
    EXPECT_EQ(StartTimes(second), (std::vector<engine::Ticks>{1 * Second, 2340 * Ms, 3240 * Ms, 4240 * Ms, 5580 * Ms}));
    EXPECT_TRUE(second["messageSoundObject"]["exists"].get<bool>());
    EXPECT_EQ(second["items"][2]["kind"], "WaitItem");
    EXPECT_EQ(second["items"][4]["kind"], "SelectItem");
    EXPECT_TRUE(second["isWait"].get<bool>());

    app->Seconds(30, 1.0f);
    json held = app->Feed();
    EXPECT_EQ(held["items"].size(), 5u) << "nothing follows an unanswered choice";
    EXPECT_EQ(app->Dump()["Player"]["CurrentIndex"], 5);
}

// A resting window sleeps until the game's next thing is due. Each frame here lasts as long as
// the game said it could wait, as such a window's would: every message still arrives at its own
// due time, and once the choice is up the game waits for input alone.
TEST_F(ProgressionTest, TheGameSaysWhenItsNextStepIsDueAndAMessageArrivesThenOnTime) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    app->Frame();
    std::vector<engine::Ticks> clockWhenShown;
    int frames = 0;
    for (; frames < 40 && std::isfinite(engine::Application::secondsUntilDue()); ++frames) {
        double due = engine::Application::secondsUntilDue();
        ASSERT_GT(due, 0) << "the conversation alone promises a time after a frame of its own";
        size_t before = app->game().Items().size();
        app->Frame(static_cast<float>(due));
        json d = app->Dump();
        if (app->game().Items().size() > before) clockWhenShown.push_back(d["Player"]["TimeDelta"]);
    }
    EXPECT_EQ(clockWhenShown, (std::vector<engine::Ticks>{1 * Second, 2340 * Ms, 3240 * Ms, 4240 * Ms, 5580 * Ms}));
    EXPECT_EQ(StartTimes(app->Feed()), clockWhenShown) << "each shown in the frame its due time fell in";
    EXPECT_TRUE(app->Feed()["isWait"].get<bool>());
    EXPECT_LT(frames, 15) << "a frame for each step and each trail, not one every 50 ms";
    app->Seconds(1);
    EXPECT_EQ(engine::Application::secondsUntilDue(), std::numeric_limits<double>::infinity())
        << "at the choice nothing is due until the player answers";
}

// Pressed on screen, the answer hands over to the next block and the choice turns into the
// player's bubble over one second: the answer taken fades out in 1 s, the other in 0.5 s, the
// bubble and the separator fade in during the second half.
TEST_F(ProgressionTest, ATapOnAnAnswerEntersItsBlockAndTheBubbleFadesIn) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    app->Frame(6.0f);
    app->Seconds(1); // the buttons have faded in and the reveal has ended
    const game::SelectItem* choice = ChoiceAt(app->game(), 4);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(app->Feed()["items"][4]["select1Alpha"], 1);

    ASSERT_EQ(app->Run("dt 0.25"), 0);
    app->TapOn(choice->SelectButton(1)->gameObject());
    json d = app->Dump();
    EXPECT_EQ(History(d), (std::vector<std::string>{Main, Yes}));
    EXPECT_EQ(d["Player"]["CurrentIndex"], 0);
    EXPECT_EQ(d["analytics"].back()["name"], Yes);

    struct Expected {
        double taken, other, bubble, separator;
    };
    // The answer taken has gone when the bubble begins, so its text is never over the bubble.
    const Expected course[] = {{0.5, 0.5, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.5, 0.5}, {0, 0, 1, 1}};
    for (size_t i = 0; i < std::size(course); ++i) {
        if (i > 0) app->Frame(0.25f);
        json item = app->Feed()["items"][4];
        SCOPED_TRACE("after " + std::to_string(0.25 * static_cast<double>(i + 1)) + " s");
        EXPECT_NEAR(item["select1Alpha"].get<double>(), course[i].taken, 0.001);
        EXPECT_NEAR(item["select2Alpha"].get<double>(), course[i].other, 0.001);
        EXPECT_NEAR(item["answerAlpha"].get<double>(), course[i].bubble, 0.001);
        EXPECT_NEAR(item["separatorAlpha"].get<double>(), course[i].separator, 0.001);
    }
    EXPECT_EQ(app->Feed()["items"][4]["answerText"], "Yes");
    const engine::RectTransform* rule = choice->gameObject()->Find("img1")->rectTransform();
    EXPECT_EQ(rule->sizeDelta().x, (choice->rectTransform()->rect().width - 369.0f) / 2) << "the divider opens for its mark";

    // A second press on the answered choice is ignored: no sound, no new block.
    app->TapOn(choice->SelectButton(2)->gameObject());
    EXPECT_EQ(History(app->Dump()), (std::vector<std::string>{Main, Yes}));
}

TEST_F(ProgressionTest, ReansweringAtAnEndingCutsTheFeedAndTheHistoryBackToThatChoice) {
    auto app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    ASSERT_EQ(app->Run("dt 2\nframes 5\nanswer 1\nframes 5\nanswer 1\nframes 5"), 0);
    json ended = app->Dump();
    ASSERT_TRUE(ended["Game"]["IsEnd"].get<bool>());
    EXPECT_EQ(History(ended), (std::vector<std::string>{Main, Yes, YesLeft}));
    const size_t lastChoice = 6; // main block: 5 items; the answer's block: a message and this choice
    ASSERT_EQ(ended["Game"]["items"][lastChoice]["kind"], "SelectItem");
    EXPECT_EQ(ended["Game"]["items"][lastChoice]["select1Alpha"], 0.5) << "the answer taken is dimmed at an ending";
    EXPECT_EQ(ended["Game"]["items"][lastChoice]["select2Alpha"], 1);
    EXPECT_TRUE(ended["Game"]["items"][lastChoice]["select2Interactable"].get<bool>());

    // The last choice: only the block after it goes; the history keeps its length.
    ASSERT_EQ(app->Run("dt 0.016666667\nanswer 2 6"), 0);
    json last = app->Dump();
    EXPECT_EQ(History(last), (std::vector<std::string>{Main, Yes, YesRight}));
    EXPECT_EQ(last["Game"]["items"].size(), 7u);
    EXPECT_EQ(last["Game"]["removeContent"], 2) << "the old message and ending stay until the feed has shrunk";
    ASSERT_EQ(app->Run("seconds 0.55"), 0);
    EXPECT_EQ(app->Dump()["Game"]["removeContent"], 0);
    ASSERT_EQ(app->Run("dt 2\nframes 3"), 0);
    json after = app->Dump();
    EXPECT_TRUE(after["Game"]["IsEnd"].get<bool>());
    EXPECT_EQ(after["Game"]["items"][lastChoice]["answerText"], "Right");

    // The first choice, with one answered choice after it: two entries go, one comes.
    ASSERT_EQ(app->Run("answer 2 4\nframes 5"), 0);
    json first = app->Dump();
    EXPECT_EQ(History(first), (std::vector<std::string>{Main, No}));
    EXPECT_TRUE(first["Game"]["IsEnd"].get<bool>());
    EXPECT_EQ(first["Game"]["items"].size(), 7u);
    for (const auto& e : first["analytics"]) EXPECT_NE(e["name"], "Rate") << "a rewind never opens the rating page";
}

} // namespace
} // namespace conversation
