// The shipped story, played through the real game into every one of its endings along the
// shortest answer list (as `relaytool paths --example` prints it), with a large frame step.
#include "ConversationApp.h"

#include "engine/core/Resources.h"
#include "engine/io/FileIO.h"
#include "game/items/SelectItem.h"
#include "game/story/ReviewBlocks.h"
#include "game/story/StoryExamples.h"
#include "game/story/StoryPaths.h"
#include "game/story/StoryReader.h"

namespace conversation {
namespace {

class ShippedStoryTest : public ConversationTest {};

bool WaitsForAnAnswer(game::Game& g) {
    if (g.Items().empty()) return false;
    auto* choice = dynamic_cast<const game::SelectItem*>(g.Items().back().GuiItem());
    return choice && choice->Selected() == 0;
}

// Runs 5 s frames until the newest choice waits or the story ends, then one more so the follow
// scroll has brought it on screen; false after ten minutes.
bool RunToTheNextHold(ConversationApp& app) {
    for (int i = 0; i < 120; ++i) {
        app.Frame(5.0f);
        if (app.game().IsEnd() || WaitsForAnAnswer(app.game())) {
            app.Frame(5.0f);
            return true;
        }
    }
    return false;
}

TEST_F(ShippedStoryTest, EveryEndingCanBeReachedAndIsShownAtTheEnd) {
    game::StoryScript story = ShippedStory();
    std::vector<game::ExamplePath> examples = game::StoryExamples::ShortestPaths(story);
    ASSERT_GE(examples.size(), 4u);
    for (const game::ExamplePath& example : examples) {
        SCOPED_TRACE("ending " + example.Ending.ToString());
        ASSERT_TRUE(example.IsReachable);
        TearDown();
        SetUp();
        auto shipped = ShippedApp(story.MainBlock.ToString());
        ConversationApp& app = *shipped;
        std::vector<std::string> expected;
        for (size_t i = 0; i < example.Answers.size(); ++i) {
            ASSERT_TRUE(RunToTheNextHold(app));
            ASSERT_FALSE(app.game().IsEnd()) << "ended before answer " << i + 1;
            ASSERT_EQ(app.Run("answer " + std::to_string(example.Answers[i])), 0);
            if (i + 1 == game::StoryPaths::ReviewAnswer) {
                // The review conversation at the tenth answer: "not now" leads straight back.
                ASSERT_TRUE(RunToTheNextHold(app));
                ASSERT_EQ(app.Run("answer 2"), 0);
            }
        }
        ASSERT_TRUE(RunToTheNextHold(app));
        game::Game& g = app.game();
        ASSERT_TRUE(g.IsEnd());
        std::vector<engine::Guid> history = g.Player().History;
        std::vector<engine::Guid> path = example.Blocks;
        if (example.Answers.size() >= static_cast<size_t>(game::StoryPaths::ReviewAnswer))
            path.insert(path.begin() + game::StoryPaths::ReviewAnswer,
                        {game::ReviewBlocks::reviewBlock1, game::ReviewBlocks::reviewBlock6});
        EXPECT_EQ(history, path);
        json ending = app.Feed()["items"].back();
        EXPECT_EQ(ending["kind"], "FinalItem");
        EXPECT_TRUE(ending["activeSelf"].get<bool>()) << "the follow scroll brought the ending into view";
        EXPECT_FALSE(ending["text"].get<std::string>().empty());
    }
}

} // namespace
} // namespace conversation
