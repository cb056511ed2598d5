// Game's trails: one is made at the slot of the next message once the newest message has been
// shown for its ShowTime and nothing holds the story; it is told to go when the next item comes
// or the story stops.
#include "engine/core/Scene.h"
#include "game/app/Game.h"
#include "game/effects/Trail.h"
#include "game/items/BaseItem.h"

namespace game {

void Game::UpdateTrails() {
    bool pending = false;
    if (!items.empty()) {
        const GameItem& last = items.back();
        pending = last.GuiItem()->StartTime + last.BlockItem().ShowTime() > player.Now();
        BlockItemType type = last.BlockItem().Type();
        if (type == BlockItemType::Unknown || type == BlockItemType::Wait) {
            DeactiveTrails();
            return;
        }
    }
    if (pending || isWait) {
        DeactiveTrails();
        return;
    }
    if (items.empty()) return;
    if (!trails.empty() && trails.back() && trails.back()->TrailIndex == static_cast<int>(items.size())) return;
    AddTrail();
}

void Game::AddTrail() {
    DeactiveTrails();
    if (!TrailItem || !Content) return;
    engine::GameObject* copy = engine::Instantiate(*TrailItem, nullptr);
    Trail* trail = copy ? copy->GetComponent<Trail>() : nullptr;
    if (!trail) {
        if (copy) engine::Destroy(copy);
        return;
    }
    trail->TrailIndex = static_cast<int>(items.size());
    engine::RectTransform* rect = copy->rectTransform();
    rect->SetParent(Content.Get(), false);
    engine::Vector3 p = rect->anchoredPosition3D();
    rect->SetAnchoredPosition3D({p.x, topIndent - ContentHeight(), p.z});
    trails.emplace_back(trail);
}

void Game::DeactiveTrails() {
    for (size_t i = 0; i < trails.size();) {
        Trail* trail = trails[i].Get();
        if (trail) trail->IsActive = false;
        if (!trail || trail->IsRemove()) {
            if (trail) engine::Destroy(trail->gameObject());
            trails.erase(trails.begin() + static_cast<long>(i));
            continue;
        }
        ++i;
    }
}

} // namespace game
