// The text size setting through the frame loop: the settings row steps through three sizes,
// every label and the feed's layout follow at once, the size is kept in the data folder for the
// next start, and a damaged file is the normal size.
#include "ConversationApp.h"

#include <fstream>

#include "engine/ui/Text.h"
#include "game/items/BaseItem.h"
#include "game/settings/TextSize.h"

namespace conversation {
namespace {

class TextSizeTest : public ConversationTest {
protected:
    std::string RowLabel() {
        return app->game().TextSizeButton->gameObject()->Find("Label")->GetComponent<engine::Text>()->text();
    }
    float FirstBubbleHeight() { return app->game().Items().front().GuiItem()->Height(); }
    std::unique_ptr<ConversationApp> app;
};

TEST_F(TextSizeTest, TheRowStepsThroughThreeSizesThatTheFeedFollowsAndTheNextStartKeeps) {
    app = FixtureApp();
    app->SaveRecord({Main});
    app->StartConversation();
    ASSERT_EQ(app->Run("dt 2\nframes 4\ndt 0.016666667\nclick OpenSettings\nseconds 0.5"), 0);
    EXPECT_EQ(RowLabel(), "Text: normal");
    float normal = FirstBubbleHeight();
    app->TapOn(app->game().TextSizeButton->gameObject());
    ASSERT_EQ(app->Run("frames 2"), 0);
    EXPECT_EQ(RowLabel(), "Text: large");
    EXPECT_FLOAT_EQ(engine::Text::sizeScale(), 1.12f);
    float large = FirstBubbleHeight();
    EXPECT_GT(large, normal) << "the feed laid out again at the new size";
    app->TapOn(app->game().TextSizeButton->gameObject());
    ASSERT_EQ(app->Run("frames 2"), 0);
    EXPECT_EQ(RowLabel(), "Text: larger");
    EXPECT_GT(FirstBubbleHeight(), large);

    ASSERT_EQ(app->Run("restart\nframes 2"), 0);
    EXPECT_FLOAT_EQ(engine::Text::sizeScale(), 1.25f) << "kept for the next start";
    for (int i = 0; i < 60 * 20 && app->ActionName() != "MainAction"; ++i) app->Frame();
    app->Seconds(1.5); // the splash fades away
    ASSERT_EQ(app->Run("click OpenSettings\nseconds 0.5"), 0);
    app->TapOn(app->game().TextSizeButton->gameObject());
    ASSERT_EQ(app->Run("frames 2"), 0);
    EXPECT_EQ(RowLabel(), "Text: normal") << "after the largest, normal again";
    EXPECT_FLOAT_EQ(engine::Text::sizeScale(), 1.0f);
}

TEST_F(TextSizeTest, ADamagedOrUnknownFileIsTheNormalSize) {
    const std::string cases[] = {"", "huge\n", std::string("\xff\x00larger", 8), "larger", "large\r\n"};
    const float expected[] = {1.0f, 1.0f, 1.0f, 1.25f, 1.12f};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        std::ofstream(data / game::TextSize::FileName, std::ios::binary) << cases[i];
        game::TextSize size(data);
        size.Load();
        EXPECT_FLOAT_EQ(engine::Text::sizeScale(), expected[i]);
    }
    engine::Text::SetSizeScale(1);
}

} // namespace
} // namespace conversation
