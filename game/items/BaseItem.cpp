/*
 * Turns a template into a placed feed item, drives its hooks and gives the kinds shared timing and
 * label helpers. Create hands the copy to Initialize, which stores the step, block, start time and
 * context that Span and EntranceProgress later measure with.
 */
#include "game/items/BaseItem.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "game/settings/Language.h"
#include "game/story/BlockItem.h"

namespace game {

BaseItem* BaseItem::Create(engine::GameObject& prefab, game::BlockItem& blockItem, const engine::Guid& block,
                           engine::Ticks startTime, const ItemContext& context) {
    engine::GameObject* copy = engine::Instantiate(prefab, nullptr);
    BaseItem* item = copy ? copy->GetComponent<BaseItem>() : nullptr;
    if (!item) {
        // A template without an item component shows nothing rather than a stray object.
        if (copy) engine::Destroy(copy);
        return nullptr;
    }
    item->Initialize(blockItem, block, startTime, context);
    return item;
}

void BaseItem::Initialize(game::BlockItem& blockItem, const engine::Guid& block, engine::Ticks startTime,
                          const ItemContext& itemContext) {
    // The fields are filled before the hooks run, since the kinds already read their step, block
    // and context in OnInitialize.
    BlockItem = &blockItem;
    Block = block;
    StartTime = startTime;
    context = &itemContext;
    rectTransform()->SetParent(context->Content, false);
    rectTransform()->SetAnchoredPosition3D({0, 0, 0});
    rectTransform()->SetLocalScale({1, 1, 1});
    OnInitialize();
    OnUpdateGui();
}

void BaseItem::BeginAnimation() {
    OnBeginAnimation();
    OnUpdate();
}

void BaseItem::Restore() {
    // Set before the hooks, so that the OnUpdate at the end sees an entrance progress of 1.
    isRestored = true;
    OnBeginAnimation();
    OnSettle();
    OnUpdate();
}

float BaseItem::Height() const { return rectTransform()->rect().height; }

engine::Ticks BaseItem::Span() const { return context->Now() - StartTime; }

float BaseItem::EntranceProgress(double seconds) const {
    // Zero or negative durations count as finished, which also keeps the division below away from
    // zero. Over 0.5 seconds, a span of 0.2 gives 0.4 and one of 0.8 gives 1.
    if (isRestored || seconds <= 0) return 1;
    return std::min(static_cast<float>(engine::TicksToSeconds(Span()) / seconds), 1.0f);
}

float BaseItem::Y() const { return rectTransform()->anchoredPosition().y; }

void BaseItem::SetY(float y) {
    engine::Vector3 p = rectTransform()->anchoredPosition3D();
    rectTransform()->SetAnchoredPosition3D({p.x, y, p.z});
}

void BaseItem::SetText(engine::Text* label, std::string_view id, std::string& tag) {
    if (label) label->SetText(Language::GetLocalization(id));
    tag = id;
}

void BaseItem::UpdateText(engine::Text* label, const std::string& tag) {
    if (label && !tag.empty()) label->SetText(Language::GetLocalization(tag));
}

} // namespace game
