/*
 * Keeps a notice's text current, sizes the pill and the item around it, and runs the opening
 * reveal. The template's heights are read in OnInitialize, and FitToText measures growth from
 * them, so repeated calls do not add up. The reveal runs from OnBeginAnimation until
 * BandReveal::Show returns false.
 */
#include "game/items/WaitItem.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/items/BandReveal.h"
#include "game/story/BlockItem.h"

namespace game {

void WaitItem::OnInitialize() {
    engine::GameObject* child = gameObject()->Find("Text");
    text = child ? child->GetComponent<engine::Text>() : nullptr;
    engine::GameObject* back = gameObject()->Find("Back");
    pill = back ? back->rectTransform() : nullptr;
    if (pill) pillHeight = pill->rect().height;
    itemHeight = rectTransform()->rect().height;
    UpdateText();
}

// Also called every frame, so the notice follows a language change without a relayout.
void WaitItem::UpdateText() { SetText(text, BlockItem->TextID().value_or(""), textTag); }

void WaitItem::OnUpdateGui() {
    BaseItem::UpdateText(text, textTag);
    FitToText();
}

void WaitItem::FitToText() {
    if (!text || !pill) return;
    // With a pill 92 high in an item 150 high, text 40 high needs 84 and leaves both alone; text
    // 60 high needs 104, so the item becomes 162.
    float needed = std::max(pillHeight, text->preferredHeight() + 2 * TextRoom);
    pill->SetHeight(needed);
    text->rectTransform()->SetHeight(needed);
    rectTransform()->SetHeight(itemHeight + (needed - pillHeight));
}

void WaitItem::OnBeginAnimation() {
    isGradient = true;
    BandReveal::FindComponents(gameObject(), gradients, graphics);
    BandReveal::FitToColumn(gameObject(), gradients);
}

void WaitItem::OnUpdate() {
    if (isGradient) {
        float t = EntranceProgress(0.5);
        isGradient = BandReveal::Show(t, gradients, graphics);
    }
    UpdateText();
}

} // namespace game
