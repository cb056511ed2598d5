#pragma once
// The trails of the feed: one is made at the slot of the next message once the newest message
// has been shown for its ShowTime and nothing holds the story; it is told to go when the next
// item comes or the story stops, and removed once it has faded out.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Ticks.h"
#include "game/effects/Trail.h"

namespace engine {
class GameObject;
}

namespace game {

class Feed;

class Trails {
public:
    // `prefab`: the trail template; `feed` tells where the next message will stand.
    Trails(const engine::Ref<engine::GameObject>& prefab, const Feed& feed) : prefab(prefab), feed(feed) {}

    void Update(bool isWait, engine::Ticks now);
    // Seconds on the story clock until the last item's show time ends and trails may appear
    // under it; infinity when that is past or nothing is shown.
    double SecondsUntilDue(engine::Ticks now) const;
    void Add();
    // Tells every trail to go, and removes those that have faded out (DeactiveTrails).
    void Deactivate();
    // Removes every trail at once (the feed was laid out again).
    void Clear();
    const std::vector<engine::Ref<Trail>>& List() const { return trails; }

private:
    const engine::Ref<engine::GameObject>& prefab;
    const Feed& feed;
    std::vector<engine::Ref<Trail>> trails;
};

} // namespace game
