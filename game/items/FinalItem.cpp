#include "game/items/FinalItem.h"

#include <algorithm>
#include <string>

#include "engine/analytics/Analytics.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/Game.h"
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
    Game* game = Game::Instance();
    Block* block = game ? game->CurrentBlock() : nullptr;
    if (block) comicsIndex = ComicEndings::ComicSetOf(block->Guid);
    if (comicsIndex <= 0) {
        if (text) text->SetText(Game::GetLocalization("Common/id_end_message"));
        return;
    }
    if (text) text->SetText(Game::GetLocalization("Common/id_hapyend_message"));
    ShowComicsButton();
    rectTransform()->SetHeight(700);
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
    if (auto* label = caption ? caption->GetComponent<engine::Text>() : nullptr)
        label->SetText(Game::GetLocalization("Common/id_comics"));
}

void FinalItem::OnBeginAnimation() {
    isGradient = true;
    BandReveal::FindComponents(gameObject(), gradients, graphics);
}

void FinalItem::OnUpdate() {
    if (!isGradient) return;
    float t = std::min(static_cast<float>(engine::TicksToSeconds(Span()) * 2.0), 1.0f);
    isGradient = BandReveal::Show(t, gradients, graphics);
}

void FinalItem::OnComicsClick() {
    engine::Analytics::ContentView("Comics " + std::to_string(comicsIndex));
    if (Game* game = Game::Instance()) game->ShowComics(comicsIndex);
}

} // namespace game
