// Every answer of the shipped story fits inside its button in both languages: the button's text
// keeps to the button, however long the answer (what a player sees as a clipped label).
#include "ConversationApp.h"

#include "engine/ui/Text.h"
#include "game/items/SelectItem.h"

namespace conversation {
namespace {

class AnswerFitTest : public ConversationTest {};

TEST_F(AnswerFitTest, EveryAnswerOfTheShippedStoryFitsItsButtonInBothLanguages) {
    fs::path script = fs::path(std::getenv("RELAY_ASSETS")) / "resources" / "data.xml";
    auto app = ShippedApp("70bf325d-a916-5bce-9a7e-e6d7723984ee");
    ASSERT_EQ(app->Run("dt 5\nframes 40\ndt 0.016666667\nseconds 1"), 0);
    game::Game& g = app->game();
    const game::SelectItem* choice = nullptr;
    for (const auto& item : g.Items())
        if (auto* c = dynamic_cast<const game::SelectItem*>(item.GuiItem())) choice = c;
    ASSERT_NE(choice, nullptr) << "the first block ends in a choice";
    engine::Text* label = choice->SelectText(1);
    const float room = label->rectTransform()->rect().height;

    int answers = 0;
    for (const char* language : {"English", "Russian"}) {
        game::Game::SetCurrentLanguage(language);
        for (const auto& [guid, block] : g.Blocks()) {
            for (int i = 0; i < block.Count(); ++i) {
                const game::BlockItem& step = block[i];
                if (step.Type() != game::BlockItemType::Select) continue;
                for (const auto& id : {step.Text1ID(), step.Text2ID()}) {
                    if (!id) continue;
                    std::string text = game::Game::GetLocalization(*id);
                    label->SetText(text);
                    ++answers;
                    EXPECT_LE(label->preferredHeight(), room) << language << " " << *id << ": " << text;
                }
            }
        }
    }
    EXPECT_GT(answers, 20);
}

} // namespace
} // namespace conversation
