// Every answer of the shipped story fits inside its button in both languages and at every text
// size: the button grows to hold its text, no word runs out of it (what a player sees as a
// clipped label), and the choice stays within half the screen.
#include "ConversationApp.h"

#include "engine/ui/Text.h"
#include "engine/io/FileIO.h"
#include "game/items/FinalItem.h"
#include "game/items/SelectItem.h"
#include "game/progress/EndingsFound.h"
#include "game/items/WaitItem.h"
#include "game/story/StoryReader.h"
#include "game/settings/TextSize.h"

namespace conversation {
namespace {

// Measures the shipped story's texts in real laid-out items instead of playing to each one. Each
// test runs the app until one item of the wanted kind exists, then puts text after text into its
// label, refits it and compares the preferred size with the rectangle. Text scale and language are
// set before each round of texts, because both the lookup and the measuring depend on them. The
// scale is shared by the whole process, so each test ends by setting it back to 1.
class AnswerFitTest : public ConversationTest {};

TEST_F(AnswerFitTest, EveryAnswerOfTheShippedStoryFitsItsButtonInBothLanguages) {
    fs::path script = fs::path(std::getenv("RELAY_ASSETS")) / "resources" / "data.xml";
    auto app = ShippedApp("70bf325d-a916-5bce-9a7e-e6d7723984ee");
    // Forty frames of 5 seconds ask for 200 seconds of story, enough to reach the choice. The step
    // then returns to 1/60 s, since a dt holds for later commands on the same runner.
    ASSERT_EQ(app->Run("dt 5\nframes 40\ndt 0.016666667\nseconds 1"), 0);
    game::Game& g = app->game();
    const game::SelectItem* choice = nullptr;
    // There is no break, so the last choice in the feed is the one kept.
    for (const auto& item : g.Items())
        if (auto* c = dynamic_cast<const game::SelectItem*>(item.GuiItem())) choice = c;
    ASSERT_NE(choice, nullptr) << "the first block ends in a choice";
    auto* fitted = const_cast<game::SelectItem*>(choice);
    // First and second answers alike are measured in this one label.
    engine::Text* label = choice->SelectText(1);

    int answers = 0;
    for (int size = 0; size < game::TextSize::Steps; ++size)
    for (const char* language : {"English", "Russian"}) {
        engine::Text::SetSizeScale(game::TextSize::Scales[size]);
        game::Game::SetCurrentLanguage(language);
        for (const auto& [guid, block] : g.Blocks()) {
            for (int i = 0; i < block.Count(); ++i) {
                const game::BlockItem& step = block[i];
                if (step.Type() != game::BlockItemType::Select) continue;
                for (const auto& id : {step.Text1ID(), step.Text2ID()}) {
                    // Either answer of a choice may have no text; only those with one are measured
                    // and counted.
                    if (!id) continue;
                    std::string text = game::Game::GetLocalization(*id);
                    label->SetText(text);
                    // Must follow SetText: the button is sized from the text the label holds now.
                    fitted->FitToTexts();
                    ++answers;
                    std::string where = std::string(language) + " size " + std::to_string(size) + " " + std::string(*id) + ": " + text;
                    // The heights are compared while the label still holds the whole answer,
                    // because the word loop below overwrites it. Half a unit is allowed for
                    // rounding.
                    EXPECT_LE(label->preferredHeight(), label->rectTransform()->rect().height + 0.5f) << where;
                    EXPECT_LE(choice->Height(), g.Height() / 2) << where;
                    // Splits at single spaces: "Go on" gives "Go" (from 0, to 2), then "on" (from
                    // 3, no further space), and the break ends it. A trailing space leaves from
                    // equal to the size, which ends the loop too.
                    for (size_t from = 0; from < text.size();) {
                        size_t to = text.find(' ', from);
                        std::string word = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
                        // FitToTexts is not called again, so each word is held against the width
                        // fitted for the whole answer.
                        label->SetText(word);
                        EXPECT_LE(label->preferredWidth(), label->rectTransform()->rect().width + 0.5f) << where << " [" << word << "]";
                        if (to == std::string::npos) break;
                        from = to + 1;
                    }
                }
            }
        }
    }
    // Guards against loops that found nothing to check. An answer counts once for each size and
    // language, so this is not the number of different answers.
    EXPECT_GT(answers, 20);
    engine::Text::SetSizeScale(1);
}

// Every ending card of the shipped story holds its title and message in both languages and at
// every text size: their places grow, and the endings-found line stays below the message.
TEST_F(AnswerFitTest, EveryEndingCardHoldsItsTitleAndMessageAtEverySize) {
    auto app = ShippedApp("d4ef111f-64fe-49d7-b534-86a2a34cdf5f");
    // The last feed item must be the ending card, so the run asks for 1000 seconds (200 frames of
    // 5) to let the story finish.
    ASSERT_EQ(app->Run("dt 5\nframes 200\ndt 0.016666667\nseconds 1"), 0);
    auto* card = dynamic_cast<game::FinalItem*>(app->game().Items().back().GuiItem());
    ASSERT_NE(card, nullptr);
    int cards = 0;
    for (int size = 0; size < game::TextSize::Steps; ++size)
    for (const char* language : {"English", "Russian"}) {
        engine::Text::SetSizeScale(game::TextSize::Scales[size]);
        game::Game::SetCurrentLanguage(language);
        for (const auto& [guid, block] : app->game().Blocks()) {
            if (!game::EndingsFound::IsEnding(block)) continue;
            // Both messages are tried on every ending, whichever one the game would show there, so
            // each title is fitted beside each message.
            for (const char* message : {"Common/id_end_message", "Common/id_hapyend_message"}) {
                card->Title()->SetText(game::Game::GetLocalization(game::FinalItem::TitleTerm(guid)));
                card->Label()->SetText(game::Game::GetLocalization(message));
                card->FitToTexts();
                ++cards;
                std::string where = std::string(language) + " size " + std::to_string(size) + " " + guid.ToString();
                for (engine::Text* label : {card->Title(), card->Label(), card->Count()})
                    EXPECT_LE(label->preferredHeight(), label->rectTransform()->rect().height + 0.5f) << where << ": " << label->text();
                // Heights grow upwards here, so the bottom edge is the top minus the height: a
                // message at -100 that is 60 high ends at -160, and the count line must then start
                // at -159.5 or lower.
                float messageBottom = card->Label()->rectTransform()->anchoredPosition().y - card->Label()->rectTransform()->rect().height;
                EXPECT_LE(card->Count()->rectTransform()->anchoredPosition().y, messageBottom + 0.5f) << where;
            }
        }
    }
    // In loop order: 3 sizes, 2 languages, 14 ending blocks and 2 messages, 168 in all. Adding a
    // size, a language or an ending changes this number.
    EXPECT_EQ(cards, 3 * 2 * 14 * 2);
    engine::Text::SetSizeScale(1);
}

// Every away notice of the shipped story fits its pill with room above and below, in both
// languages and at every text size: the pill grows to two lines and more.
TEST_F(AnswerFitTest, EveryNoticeOfTheShippedStoryFitsItsPillWithRoom) {
    game::StoryScript story = ShippedStory();
    // The running story is the fixture's, which reaches a notice within seconds. The empty terms
    // path selects the shipped term table, as in ShippedApp, so the shipped story's text ids can
    // be looked up.
    auto app = std::make_unique<ConversationApp>(data, Fixture("story.xml"), fs::path());
    app->SaveRecord({Main});
    app->StartConversation();
    ASSERT_EQ(app->Run("dt 2\nframes 3"), 0);
    game::WaitItem* notice = nullptr;
    for (const auto& item : app->game().Items())
        if (auto* w = dynamic_cast<game::WaitItem*>(item.GuiItem())) notice = w;
    ASSERT_NE(notice, nullptr) << "the fixture story's first block has an away notice";
    engine::Text* label = notice->Label();

    int notices = 0;
    bool twoLines = false;
    for (int size = 0; size < game::TextSize::Steps; ++size)
    for (const char* language : {"English", "Russian"}) {
        engine::Text::SetSizeScale(game::TextSize::Scales[size]);
        game::Game::SetCurrentLanguage(language);
        for (const auto& [guid, block] : story.Blocks)
            for (const game::BlockItem& step : block) {
                // A wait without a text has no notice to measure.
                if (step.Type() != game::BlockItemType::Wait || !step.TextID()) continue;
                std::string text = game::Game::GetLocalization(*step.TextID());
                label->SetText(text);
                notice->FitToText();
                ++notices;
                float lines = label->preferredHeight();
                // Counts as more than one line when the height passes one and a half scaled font
                // sizes: at font size 40 and scale 1 the limit is 60, which one line of about 48
                // stays under and two lines exceed.
                twoLines = twoLines || lines > 1.5f * label->fontSize() * engine::Text::sizeScale();
                std::string where = std::string(language) + " size " + std::to_string(size) + ": " + text;
                // TextRoom is counted twice, once above the text and once below.
                EXPECT_LE(lines + 2 * game::WaitItem::TextRoom, notice->Pill()->rect().height + 0.5f) << where;
            }
    }
    EXPECT_GT(notices, 5);
    EXPECT_TRUE(twoLines) << "some notice takes two lines, so the growth is tried";
    engine::Text::SetSizeScale(1);
}

} // namespace
} // namespace conversation
