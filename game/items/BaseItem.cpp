#include "game/items/BaseItem.h"

#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "game/app/Game.h"
#include "game/story/BlockItem.h"

namespace game {

BaseItem* BaseItem::Create(game::BlockItem& blockItem, engine::Ticks startTime) {
    engine::GameObject* prefab = Game::Template(blockItem);
    if (!prefab) return nullptr;
    engine::GameObject* copy = engine::Instantiate(*prefab, nullptr);
    BaseItem* item = copy ? copy->GetComponent<BaseItem>() : nullptr;
    if (!item) {
        // A template without an item component shows nothing rather than a stray object.
        if (copy) engine::Destroy(copy);
        return nullptr;
    }
    item->Initialize(blockItem, startTime);
    return item;
}

void BaseItem::Initialize(game::BlockItem& blockItem, engine::Ticks startTime) {
    BlockItem = &blockItem;
    StartTime = startTime;
    rectTransform()->SetParent(Game::Instance()->Content.Get(), false);
    rectTransform()->SetAnchoredPosition3D({0, 0, 0});
    rectTransform()->SetLocalScale({1, 1, 1});
    OnInitialize();
    OnUpdateGui();
}

void BaseItem::BeginAnimation() {
    OnBeginAnimation();
    OnUpdate();
}

float BaseItem::Height() const { return rectTransform()->rect().height; }

engine::Ticks BaseItem::Span() const { return Game::Instance()->Player().Now() - StartTime; }

float BaseItem::Y() const { return rectTransform()->anchoredPosition().y; }

void BaseItem::SetY(float y) {
    engine::Vector3 p = rectTransform()->anchoredPosition3D();
    rectTransform()->SetAnchoredPosition3D({p.x, y, p.z});
}

void BaseItem::SetText(engine::Text* label, std::string_view id, std::string& tag) {
    if (label) label->SetText(Game::GetLocalization(id));
    tag = id;
}

void BaseItem::UpdateText(engine::Text* label, const std::string& tag) {
    if (label && !tag.empty()) label->SetText(Game::GetLocalization(tag));
}

} // namespace game
