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
    g->right = g->left + text->preferredWidth();
    double seconds = engine::TicksToSeconds(Span()) / engine::TicksToSeconds(BlockItem->AnimationTime());
    float t = std::min(static_cast<float>(seconds), 1.0f);
    engine::Color c = text->color();
    text->SetColor({c.r, c.g, c.b, t});
    float k = Utils::Serp2(0, 1, t) * (1.0f + EdgeWidth);
    g->gradient.alphaKeys = {{1, k - EdgeWidth}, {0, k}};
    text->SetVerticesDirty();
    if (g->gradient.alphaKeys[0].time >= 1) g->isEnabled = false;
}

} // namespace game
