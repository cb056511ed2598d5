/*
 * Refreshes and measures the label in the GUI pass, then gives the item the label's size.
 * OnBeginAnimation enables the gradient. The update pass then moves its edge across the text, and
 * switches the gradient off once the edge has passed.
 */
#include "game/items/TextItem.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/effects/Gradient.h"
#include "game/items/Utils.h"
#include "game/story/BlockItem.h"

namespace game {

void TextItem::OnInitialize() {
    text = gameObject()->GetComponent<engine::Text>();
    SetText(text, BlockItem->TextID().value_or(""), textTag);
    g = gameObject()->GetComponent<Gradient>();
}

void TextItem::OnUpdateGui() {
    UpdateText(text, textTag);
    if (!text) return;
    engine::RectTransform* label = text->rectTransform();
    label->SetHeight(text->preferredHeight());
    engine::Rect r = label->rect();
    rectTransform()->SetWidth(r.width);
    rectTransform()->SetHeight(r.height);
}

void TextItem::OnBeginAnimation() {
    if (g) g->isEnabled = true;
}

void TextItem::OnUpdate() {
    if (!g || !g->isEnabled || !text) return;
    engine::RectTransform* label = text->rectTransform();
    g->left = rectTransform()->worldPosition().x - 0.5f * label->rect().width;
    // A wrapped message is as wide as its label, not as its text on one line.
    g->right = g->left + std::min(text->preferredWidth(), label->rect().width);
    float t = EntranceProgress(engine::TicksToSeconds(BlockItem->AnimationTime()));
    engine::Color c = text->color();
    text->SetColor({c.r, c.g, c.b, t});
    // k runs up to 1 + EdgeWidth so that the edge's opaque end also reaches 1: at t = 0.5 the keys
    // lie near 0.476 and 0.524, at t = 1 they lie at 1 and about 1.049, which ends the sweep
    // below.
    float k = Utils::Serp2(0, 1, t) * (1.0f + EdgeWidth);
    g->gradient.alphaKeys = {{1, k - EdgeWidth}, {0, k}};
    text->SetVerticesDirty();
    if (g->gradient.alphaKeys[0].time >= 1) g->isEnabled = false;
}

} // namespace game
