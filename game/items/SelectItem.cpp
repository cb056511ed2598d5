/*
 * Runs a choice from its entrance through the answer to the renewed offer at an ending.
 * OnInitialize binds the parts by child name, and the small helpers skip a part that was not
 * found. OnUpdate keeps a strict order: the reveal, the fades derived from selected and
 * selectedTime, the ending's state, which overwrites those fades, and last the divider, which
 * reads the separator's resulting opacity. A press reaches ShowAnswer only after the story accepts
 * it, while Select1 and Select2 go there directly.
 */
#include "game/items/SelectItem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/items/BandReveal.h"
#include "game/items/Utils.h"
#include "game/story/BlockItem.h"

namespace game {

namespace {
engine::GameObject* ChildOf(engine::GameObject* node, const char* name) { return node ? node->Find(name) : nullptr; }

template <class T>
T* ComponentOf(engine::GameObject* node) {
    return node ? node->GetComponent<T>() : nullptr;
}

engine::RectTransform* RectOf(engine::GameObject* node) { return node ? node->rectTransform() : nullptr; }

void SetAlpha(engine::CanvasGroup* group, float alpha) {
    if (group) group->alpha = alpha;
}

float AlphaOf(const engine::CanvasGroup* group) { return group ? group->alpha : 0; }

void SetInteractable(engine::Button* button, bool value) {
    if (button) button->SetInteractable(value);
}

void SetSize(engine::RectTransform* rect, engine::Vector2 size) {
    if (rect) rect->SetSizeDelta(size);
}

void SetPosition(engine::RectTransform* rect, float x, float y) {
    if (!rect) return;
    // The depth is read back and kept, as only x and y are laid out here.
    engine::Vector3 p = rect->anchoredPosition3D();
    rect->SetAnchoredPosition3D({x, y, p.z});
}
} // namespace

void SelectItem::OnInitialize() {
    engine::GameObject* root = gameObject();
    engine::GameObject* select1 = ChildOf(root, "Select1");
    engine::GameObject* select2 = ChildOf(root, "Select2");
    selectButton1 = ComponentOf<engine::Button>(select1);
    selectCanvas1 = ComponentOf<engine::CanvasGroup>(select1);
    selectTransform1 = RectOf(select1);
    selectButton2 = ComponentOf<engine::Button>(select2);
    selectCanvas2 = ComponentOf<engine::CanvasGroup>(select2);
    selectTransform2 = RectOf(select2);
    focus1 = ComponentOf<engine::CanvasGroup>(ChildOf(select1, "Focus"));
    focus2 = ComponentOf<engine::CanvasGroup>(ChildOf(select2, "Focus"));
    text1 = ComponentOf<engine::Text>(ChildOf(select1, "Text"));
    text2 = ComponentOf<engine::Text>(ChildOf(select2, "Text"));
    engine::GameObject* answerObject = ChildOf(root, "Answer");
    answer = ComponentOf<engine::CanvasGroup>(answerObject);
    answerText = ComponentOf<engine::Text>(ChildOf(answerObject, "Text"));
    engine::GameObject* separatorObject = ChildOf(root, "Separator");
    separator = ComponentOf<engine::CanvasGroup>(separatorObject);
    img1 = RectOf(ChildOf(root, "img1"));
    img2 = RectOf(ChildOf(root, "img2"));
    img3 = RectOf(ChildOf(separatorObject, "img3"));
    img4 = RectOf(ChildOf(separatorObject, "img4"));
    // Both heights are taken before the first FitToTexts changes them; it measures later growth
    // from these values.
    baseHeight = rectTransform()->rect().height;
    if (answer) answerHeight = answer->rectTransform()->rect().height;
    SetText(text1, BlockItem->Text1ID().value_or(""), text1Tag);
    SetText(text2, BlockItem->Text2ID().value_or(""), text2Tag);
    if (selectButton1) selectButton1->onClick.AddListener([this] { OnSelect1Click(); });
    if (selectButton2) selectButton2->onClick.AddListener([this] { OnSelect2Click(); });
}

void SelectItem::OnBeginAnimation() {
    isGradient = true;
    // The list of effects has to be filled before FitToColumn can map their ranges.
    BandReveal::FindComponents(gameObject(), gradients, graphics);
    BandReveal::FitToColumn(gameObject(), gradients);
}

// The answer buttons sit side by side and grow from 400 x 250 (at widths up to 850) to
// 500 x 200 (from 1000), moving outwards as the feed widens.
void SelectItem::OnUpdateGui() {
    UpdateText(text1, text1Tag);
    UpdateText(text2, text2Tag);
    UpdateText(answerText, answerTag);
    float w = rectTransform()->rect().width;
    float d = w - 850.0f;
    float x = std::nearbyint((d - 22.0f) / 726.0f * 205.0f - 55.0f);
    // k runs from 0 at width 850 to 1 at width 1000 and blends the two layouts. At 925 it is 0.5,
    // which gives buttons of 450 x 225, y of -12.5, x of -40 and so p of -15; the second button
    // takes the mirrored 15.
    float k = d > 150.0f ? 1.0f : d > 0.0f ? d / 150.0f : 0.0f;
    float p = x + (k * -50.0f + 50.0f);
    float y = k * 25.0f - 25.0f;
    SetPosition(selectTransform1, p, y);
    SetPosition(selectTransform2, -p, y);
    // Kept as the size before any growth for long texts, so FitToTexts can start from it each
    // time.
    buttonSize = {k * 100.0f + 400.0f, k * -50.0f + 250.0f};
    FitToTexts();
    float bar = (rectTransform()->rect().width - 369.0f) * 0.5f;
    for (engine::RectTransform* img : {img4, img3}) SetSize(img, {bar, 54.0f});
    ShowDividerRules();
}

// The divider's rules meet in the middle until the separator with its speech mark shows there;
// then they leave it its gap.
void SelectItem::ShowDividerRules() {
    float w = rectTransform()->rect().width;
    // At a width of 1000 each rule is 500 wide while the separator is hidden and 315.5 once it
    // shows, which leaves the gap of 369.
    float bar = AlphaOf(separator) > 0 ? (w - 369.0f) * 0.5f : w * 0.5f;
    for (engine::RectTransform* img : {img2, img1}) SetSize(img, {bar, 54.0f});
}

// Answers longer than their buttons (a larger text size, a long translation) make the buttons
// taller, and the item with them; so does the player's bubble. Nothing is clipped.
void SelectItem::FitToTexts() {
    // The buttons return to their plain size before the labels are measured, so growth from an
    // earlier pass does not hide an overflow or outlast a shorter text.
    SetSize(selectTransform1, buttonSize);
    SetSize(selectTransform2, buttonSize);
    auto overflow = [](const engine::Text* label) {
        return label ? std::max(0.0f, label->preferredHeight() - label->rectTransform()->rect().height) : 0.0f;
    };
    // Both buttons take the larger overflow and so stay equally tall.
    float buttons = std::max(overflow(text1), overflow(text2));
    SetSize(selectTransform1, {buttonSize.x, buttonSize.y + buttons});
    SetSize(selectTransform2, {buttonSize.x, buttonSize.y + buttons});
    engine::RectTransform* answerRect = answer ? answer->rectTransform() : nullptr;
    if (answerRect) answerRect->SetHeight(answerHeight);
    float bubble = overflow(answerText);
    if (answerRect) answerRect->SetHeight(answerHeight + bubble);
    // The item grows by the larger of the two needs, not by their sum: 40 for the buttons and 60
    // for the bubble add 60.
    rectTransform()->SetHeight(baseHeight + std::max(buttons, bubble));
}

// The answer buttons fade in by frames, not by the story clock.
void SelectItem::OnSettle() {
    // With an answer already set, the flag makes UpdateButtonsAndAnswer treat its fade as
    // complete; otherwise only the buttons' own fade is left to finish.
    isAnswerSettled = selected != 0;
    if (selected != 0) return;
    SetAlpha(selectCanvas1, 1);
    SetAlpha(selectCanvas2, 1);
}

void SelectItem::OnUpdate() {
    UpdateReveal();
    UpdateButtonsAndAnswer();
    UpdateEndState();
    ShowDividerRules();
}

void SelectItem::UpdateReveal() {
    if (!isGradient) return;
    float t = EntranceProgress(engine::TicksToSeconds(BlockItem->AnimationTime()));
    isGradient = BandReveal::Show(t, gradients, graphics);
}

void SelectItem::UpdateButtonsAndAnswer() {
    if (selected == 0) {
        // A full fade takes 0.35 seconds of frame time, so a frame of 0.035 seconds adds 0.1.
        float step = engine::Time::deltaTime() / 0.35f;
        SetAlpha(selectCanvas1, std::min(1.0f, AlphaOf(selectCanvas1) + step));
        SetAlpha(selectCanvas2, std::min(1.0f, AlphaOf(selectCanvas2) + step));
        return;
    }
    float seconds = static_cast<float>(engine::TicksToSeconds(Context().Now() - selectedTime));
    // u covers the first second after the answer and then stays at 1.
    float u = isAnswerSettled ? 1.0f : std::min(seconds, 1.0f);
    // The answer taken is gone by the time the player's bubble begins to show (half way), so its
    // text is never drawn over the bubble.
    float s = Utils::Serp2(0, 1, std::min(1.0f, 2.0f * u));
    // The answer not taken starts from selectAlphaDelta: 1 at first, but 0.5 once an ending has
    // been shown, because it is then the earlier answer, already dimmed.
    float f = Utils::Serp2(selectAlphaDelta, 0, Utils::Serp2(0, 1, std::min(1.0f, 2.0f * u)));
    engine::CanvasGroup* taken = selected == 1 ? selectCanvas1 : selectCanvas2;
    engine::CanvasGroup* other = selected == 1 ? selectCanvas2 : selectCanvas1;
    SetAlpha(taken, 1.0f - s);
    SetAlpha(other, f);
    // Negative during the first half second, when the bubble is held at 0; u of 0.75 gives 0.5.
    float late = (u - 0.5f) + (u - 0.5f);
    SetAlpha(answer, Utils::Serp2(0, 1, std::max(0.0f, late)));
    // After an ending separatorAlphaDelta is 1, which keeps the separator from fading in a second
    // time.
    SetAlpha(separator, Utils::Serp2(0, 1, std::max(separatorAlphaDelta, late)));
}

// At an ending every choice offers its other answer again: the one taken at half opacity, the
// other one full and pressable; the bubble hides and the separator stays.
void SelectItem::UpdateEndState() {
    if (!Context().IsEnd()) return;
    SetAlpha(answer, 0);
    SetAlpha(separator, 1);
    if (selected == 1) {
        SetAlpha(selectCanvas1, 0.5f);
        SetAlpha(selectCanvas2, 1);
        // ShowAnswer disabled both buttons; only the one on offer is enabled again, while the
        // answer taken stays disabled.
        SetInteractable(selectButton2, true);
    } else {
        SetAlpha(selectCanvas1, 1);
        SetAlpha(selectCanvas2, 0.5f);
        SetInteractable(selectButton1, true);
    }
    // A new answer given from here starts its fades at the opacities now on screen, without a
    // jump.
    selectAlphaDelta = 0.5f;
    separatorAlphaDelta = 1;
}

void SelectItem::SetFocused(bool value) {
    focused = value;
    // The frame goes round the answer opposite to the one taken; before any answer neither frame
    // shows, though the focus is still recorded.
    SetAlpha(focus1, focused && selected == 2 ? 1.0f : 0.0f);
    SetAlpha(focus2, focused && selected == 1 ? 1.0f : 0.0f);
}

void SelectItem::OnSelect1Click() { OnSelectClick(1); }
void SelectItem::OnSelect2Click() { OnSelectClick(2); }

void SelectItem::OnSelectClick(int which) {
    // An answered choice ignores further presses until the story stands at an ending.
    if (selected != 0 && !Context().IsEnd()) return;
    // The story is asked first, so a refused press leaves the choice as it was.
    if (!Context().OnAnswer(*BlockItem, which)) return;
    // Cleared so that a restored choice answered anew plays its fades from the start.
    isAnswerSettled = false;
    ShowAnswer(which, Context().Now());
}

void SelectItem::Select1() {
    // The earliest possible time makes the elapsed seconds exceed the fade, so the OnUpdate that
    // follows shows the end state at once.
    ShowAnswer(1, engine::MinDateTimeTicks);
    OnUpdate();
}

void SelectItem::Select2() {
    ShowAnswer(2, engine::MinDateTimeTicks);
    OnUpdate();
}

void SelectItem::ShowAnswer(int which, engine::Ticks time) {
    // The frames are cleared before selected changes, since it decides which button they belong
    // to.
    SetFocused(false);
    selected = which;
    // Both buttons are disabled whichever was pressed, so the choice cannot be answered twice
    // during the fade.
    SetInteractable(selectButton2, false);
    SetInteractable(selectButton1, false);
    SetText(answerText, (which == 1 ? BlockItem->Text1ID() : BlockItem->Text2ID()).value_or(""), answerTag);
    selectedTime = time;
}

} // namespace game
