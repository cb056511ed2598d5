#pragma once
// A choice: two answer buttons ("Select1", "Select2") that signal the answer up (OnAnswer) and
// then give way to the player's own bubble ("Answer") and a separator. While the story stands
// at an ending every choice offers its other answer again, the one taken dimmed. The item holds
// the story until it is answered and its entrance has ended; its height is the template's, more
// where an answer needs taller buttons (a larger text size, a long translation).
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ticks.h"
#include "engine/core/Vector2.h"
#include "game/items/BaseItem.h"

namespace engine {
class Button;
class CanvasGroup;
class Graphic;
class RectTransform;
class Text;
} // namespace engine

namespace game {

class Gradient;

class SelectItem final : public engine::ComponentBase<SelectItem, BaseItem> {
public:
    static constexpr const char* StaticTypeName() { return "SelectItem"; }

    bool IsWait() const override { return isGradient || selected == 0; }

    // Show answer 1 or 2 at once, as the feed rebuilt from the save does.
    void Select1();
    void Select2();

    int Selected() const { return selected; }
    // The keyboard's focus at an ending: a frame round the answer offered again.
    void SetFocused(bool value);
    bool IsFocused() const { return focused; }
    engine::Button* SelectButton(int which) const { return which == 1 ? selectButton1 : selectButton2; }
    engine::CanvasGroup* SelectCanvas(int which) const { return which == 1 ? selectCanvas1 : selectCanvas2; }
    engine::CanvasGroup* AnswerCanvas() const { return answer; }
    engine::CanvasGroup* SeparatorCanvas() const { return separator; }
    engine::Text* AnswerText() const { return answerText; }
    engine::Text* SelectText(int which) const { return which == 1 ? text1 : text2; }
    const std::string& Text1Tag() const { return text1Tag; }
    const std::string& Text2Tag() const { return text2Tag; }
    const std::string& AnswerTag() const { return answerTag; }
    // Makes the buttons (and the player's bubble) taller where their texts, as they stand now,
    // need it, and the item with them.
    void FitToTexts();

protected:
    void OnInitialize() override;
    void OnBeginAnimation() override;
    void OnSettle() override;
    void OnUpdateGui() override;
    void OnUpdate() override;

private:
    void OnSelect1Click();
    void OnSelect2Click();
    void OnSelectClick(int which);
    void ShowAnswer(int which, engine::Ticks time);
    void UpdateReveal();
    void UpdateButtonsAndAnswer();
    void UpdateEndState();
    void ShowDividerRules();

    engine::Ticks selectedTime = 0;
    int selected = 0;
    bool isGradient = false;
    bool isAnswerSettled = false; // restored answered: the answer shows as its fade ends
    std::vector<Gradient*> gradients;
    std::vector<engine::Graphic*> graphics;
    engine::Button* selectButton1 = nullptr;
    engine::Button* selectButton2 = nullptr;
    engine::CanvasGroup* selectCanvas1 = nullptr;
    engine::CanvasGroup* selectCanvas2 = nullptr;
    engine::RectTransform* selectTransform1 = nullptr;
    engine::RectTransform* selectTransform2 = nullptr;
    engine::Text* text1 = nullptr;
    engine::Text* text2 = nullptr;
    engine::CanvasGroup* answer = nullptr;
    engine::CanvasGroup* separator = nullptr;
    engine::Text* answerText = nullptr;
    std::string text1Tag, text2Tag, answerTag;
    engine::RectTransform* img1 = nullptr;
    engine::RectTransform* img2 = nullptr;
    engine::RectTransform* img3 = nullptr;
    engine::RectTransform* img4 = nullptr;
    engine::CanvasGroup* focus1 = nullptr;
    engine::CanvasGroup* focus2 = nullptr;
    bool focused = false;
    engine::Vector2 buttonSize{500, 200};
    float baseHeight = 340;
    float answerHeight = 260;
    float selectAlphaDelta = 1;
    float separatorAlphaDelta = 0;
};

} // namespace game
