/*
 * Keeps a trail at the free slot below the last feed item while the story is moving. Update ends
 * in Add, in Deactivate, or in no change when the newest trail already belongs to the present item
 * count. That count, stored as TrailIndex, ties a trail to its slot. The list holds references to
 * scene objects, so each is tested before use.
 */
#include "game/effects/Trails.h"

#include <limits>

#include "engine/core/Scene.h"
#include "game/conversation/Feed.h"
#include "game/effects/Trail.h"
#include "game/items/BaseItem.h"
#include "game/story/BlockItem.h"

namespace game {

void Trails::Update(bool isWait, engine::Ticks now) {
    // A trail stands where the next message will; a filling feed still moves its items.
    if (feed.IsFilling()) return;
    const std::vector<GameItem>& items = feed.Items();
    bool pending = false;
    if (!items.empty()) {
        const GameItem& last = items.back();
        // With a start of 100 and a show time of 20, the item is pending at 119 and no longer at
        // 120.
        pending = last.GuiItem()->StartTime + last.BlockItem().ShowTime() > now;
        BlockItemType type = last.BlockItem().Type();
        if (type == BlockItemType::Unknown || type == BlockItemType::Wait) {
            Deactivate();
            return;
        }
    }
    if (pending || isWait) {
        Deactivate();
        return;
    }
    if (items.empty()) return;
    // With five items a trail of index 5 is left alone; a sixth item makes it out of date.
    if (!trails.empty() && trails.back() && trails.back()->TrailIndex == static_cast<int>(items.size())) return;
    Add();
}

// Uses the same limit as `pending` in Update: at the very end of the show time there is nothing
// left to wait for.
double Trails::SecondsUntilDue(engine::Ticks now) const {
    const std::vector<GameItem>& items = feed.Items();
    if (items.empty()) return std::numeric_limits<double>::infinity();
    engine::Ticks end = items.back().GuiItem()->StartTime + items.back().BlockItem().ShowTime();
    return end > now ? engine::TicksToSeconds(end - now) : std::numeric_limits<double>::infinity();
}

void Trails::Add() {
    // Retires the older trails first; the new one then goes to the back, where Update looks for
    // it.
    Deactivate();
    engine::RectTransform* content = feed.ContentTransform();
    if (!prefab || !content) return;
    engine::GameObject* copy = engine::Instantiate(*prefab, nullptr);
    Trail* trail = copy ? copy->GetComponent<Trail>() : nullptr;
    if (!trail) {
        // A copy without a Trail would never enter the list, and so nothing here would remove it
        // later.
        if (copy) engine::Destroy(copy);
        return;
    }
    trail->TrailIndex = static_cast<int>(feed.Size());
    engine::RectTransform* rect = copy->rectTransform();
    rect->SetParent(content, false);
    engine::Vector3 p = rect->anchoredPosition3D();
    rect->SetAnchoredPosition3D({p.x, Feed::topIndent - feed.StackHeight(), p.z});
    trails.emplace_back(trail);
}

// A trail whose place a message has taken goes at once, so no dots are drawn over the bubble
// arriving there; one still at the next message's place fades out.
void Trails::Deactivate() {
    // After an erase the next trail moves into position i, so i advances only when a trail stays.
    for (size_t i = 0; i < trails.size();) {
        Trail* trail = trails[i].Get();
        if (trail) trail->IsActive = false;
        bool placeTaken = trail && trail->TrailIndex < static_cast<int>(feed.Size());
        if (!trail || placeTaken || trail->IsRemove()) {
            if (trail) engine::Destroy(trail->gameObject());
            trails.erase(trails.begin() + static_cast<long>(i));
            continue;
        }
        ++i;
    }
}

void Trails::Clear() {
    for (engine::Ref<Trail>& trail : trails)
        if (trail) engine::Destroy(trail->gameObject());
    trails.clear();
}

} // namespace game
