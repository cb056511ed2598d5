/*
 * Shows an ending card, plain or with a comics button, and keeps its texts, count and height in
 * step with the language. OnInitialize finds the labels and stores the chosen text ids as tags;
 * OnUpdateGui translates those tags again, fills in the count and refits the heights.
 * OnBeginAnimation collects the effects and graphics that OnUpdate passes to the reveal until it
 * reports the end.
 */
#include "game/items/FinalItem.h"

#include <algorithm>
#include <string>

#include "engine/analytics/Analytics.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/items/BandReveal.h"
#include "game/settings/Language.h"
#include "game/story/ComicEndings.h"

namespace game {

// These are references, so they name the ids held by ComicEndings and keep no copies.
const engine::Guid& FinalItem::win2Block1 = ComicEndings::win2Block1;
const engine::Guid& FinalItem::win2Block2 = ComicEndings::win2Block2;
const engine::Guid& FinalItem::win3Block1 = ComicEndings::win3Block1;
const engine::Guid& FinalItem::win3Block2 = ComicEndings::win3Block2;

namespace {
engine::Text* LabelOf(engine::GameObject* item, const char* child) {
    engine::GameObject* o = item->Find(child);
    return o ? o->GetComponent<engine::Text>() : nullptr;
}
} // namespace

std::string FinalItem::TitleTerm(const engine::Guid& block) { return "Ending/" + block.ToString(); }

void FinalItem::OnInitialize() {
    text = LabelOf(gameObject(), "Text");
    title = LabelOf(gameObject(), "Title");
    count = LabelOf(gameObject(), "Count");
    std::string own = TitleTerm(Block);
    // An empty translation counts as having no title of its own, and the generic term is used and
    // remembered instead.
    SetText(title, Language::GetLocalization(own).empty() ? "Common/id_ending_title" : own, titleTag);
    if (Context().OnEndingShown) Context().OnEndingShown(Block);
    comicsIndex = ComicEndings::ComicSetOf(Block);
    if (comicsIndex <= 0) {
        SetText(text, "Common/id_end_message", textTag);
        return;
    }
    SetText(text, "Common/id_hapyend_message", textTag);
    ShowComicsButton();
    // This must come before the first FitToTexts, which takes the height it finds as the base to
    // grow from.
    rectTransform()->SetHeight(ComicHeight);
}

namespace {
float GrowToText(engine::Text* label, float place) {
    if (!label) return 0;
    // The label goes back to its original height before the comparison, so a shorter text can
    // shrink it again. With a place of 60, a text needing 90 returns 30 and one needing 40 returns
    // 0.
    label->rectTransform()->SetHeight(place);
    float grow = std::max(0.0f, label->preferredHeight() - place);
    label->rectTransform()->SetHeight(place + grow);
    return grow;
}

void MoveDown(engine::Text* label, float y) {
    if (label) label->rectTransform()->SetAnchoredPosition({0, y});
}
} // namespace

// The title and the message take the height their texts need (a larger text size, a long
// title); what follows them moves down and the card grows.
void FinalItem::FitToTexts() {
    // The measures are taken on the first pass only; taken again after a growth, they would count
    // that growth twice.
    if (!baseTaken) {
        baseTaken = true;
        baseHeight = rectTransform()->rect().height;
        if (title) titlePlace = title->rectTransform()->rect().height;
        if (text) textPlace = text->rectTransform()->rect().height, textY = text->rectTransform()->anchoredPosition().y;
        if (count) countY = count->rectTransform()->anchoredPosition().y;
    }
    float grow = GrowToText(title, titlePlace);
    // Growth adds up down the card: a title 30 taller lowers the message by 30, and a message 20
    // taller then lowers the count by 50 and makes the card 50 higher.
    MoveDown(text, textY - grow);
    grow += GrowToText(text, textPlace);
    MoveDown(count, countY - grow);
    rectTransform()->SetHeight(baseHeight + grow);
}

// The card follows a change of language, as the messages do.
void FinalItem::OnUpdateGui() {
    UpdateText(title, titleTag);
    UpdateText(text, textTag);
    UpdateText(comicsCaption, comicsTag);
    ShowCount();
    FitToTexts();
}

// "Endings found: 5 of 14".
void FinalItem::ShowCount() {
    if (!count || !Context().EndingsCount) return;
    auto [found, all] = Context().EndingsCount();
    std::string line = Language::GetLocalization("Common/id_endings_found");
    // The first occurrence of each mark is replaced, 3 being the length of a mark; a translation
    // without one leaves that number out.
    for (auto [mark, value] : {std::pair{"{0}", found}, std::pair{"{1}", all}})
        if (size_t at = line.find(mark); at != std::string::npos) line.replace(at, 3, std::to_string(value));
    count->SetText(line);
}

void FinalItem::ShowComicsButton() {
    engine::GameObject* button = gameObject()->Find("Comics");
    comics = button ? button->GetComponent<engine::Button>() : nullptr;
    if (!comics) return;
    comics->onClick.AddListener([this] { OnComicsClick(); });
    if (auto* group = button->GetComponent<engine::CanvasGroup>()) {
        group->alpha = 1;
        group->blocksRaycasts = true;
    }
    engine::GameObject* caption = button->Find("Text");
    comicsCaption = caption ? caption->GetComponent<engine::Text>() : nullptr;
    SetText(comicsCaption, "Common/id_comics", comicsTag);
}

void FinalItem::OnBeginAnimation() {
    isGradient = true;
    // FindComponents appends to the lists, so a second run on the same item would enter its
    // graphics twice.
    BandReveal::FindComponents(gameObject(), gradients, graphics);
    BandReveal::FitToColumn(gameObject(), gradients);
}

void FinalItem::OnUpdate() {
    // Once Show has returned false the flag stays down, and later frames leave here.
    if (!isGradient) return;
    float t = EntranceProgress(0.5);
    isGradient = BandReveal::Show(t, gradients, graphics);
}

void FinalItem::OnComicsClick() {
    engine::Analytics::ContentView("Comics " + std::to_string(comicsIndex));
    if (Context().OnOpenComics) Context().OnOpenComics(comicsIndex);
}

} // namespace game
