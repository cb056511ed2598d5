#include "game/items/FinalItem.h"

#include <algorithm>
#include <string>

#include "engine/analytics/Analytics.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/items/BandReveal.h"
#include "game/story/ComicEndings.h"

namespace game {

const engine::Guid& FinalItem::win2Block1 = ComicEndings::win2Block1;
const engine::Guid& FinalItem::win2Block2 = ComicEndings::win2Block2;
const engine::Guid& FinalItem::win3Block1 = ComicEndings::win3Block1;
const engine::Guid& FinalItem::win3Block2 = ComicEndings::win3Block2;

void FinalItem::OnInitialize() {
    engine::GameObject* child = gameObject()->Find("Text");
    text = child ? child->GetComponent<engine::Text>() : nullptr;
    comicsIndex = ComicEndings::ComicSetOf(Block);
    if (comicsIndex <= 0) {
        SetText(text, "Common/id_end_message", textTag);
        return;
    }
    SetText(text, "Common/id_hapyend_message", textTag);
    ShowComicsButton();
    rectTransform()->SetHeight(700);
}

// The card follows a change of language, as the messages do.
void FinalItem::OnUpdateGui() {
    UpdateText(text, textTag);
    UpdateText(comicsCaption, comicsTag);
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
    BandReveal::FindComponents(gameObject(), gradients, graphics);
    BandReveal::FitToColumn(gameObject(), gradients);
}

void FinalItem::OnUpdate() {
    if (!isGradient) return;
    float t = EntranceProgress(0.5);
    isGradient = BandReveal::Show(t, gradients, graphics);
}

void FinalItem::OnComicsClick() {
    engine::Analytics::ContentView("Comics " + std::to_string(comicsIndex));
    if (Context().OnOpenComics) Context().OnOpenComics(comicsIndex);
}

} // namespace game
