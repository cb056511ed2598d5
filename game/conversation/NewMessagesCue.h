#pragma once
// The "new messages" cue: a pill at the bottom of the feed's view, with the count, shown while
// items of the feed have arrived that the player has not had in view: below a view scrolled
// away from the end (a restored place, a scroll the follow did not override), or under a panel
// or the comic. A tap on it glides the feed to the newest item, as End does; once the view
// shows the end the items count as seen and the cue fades out. What arrived under a panel is
// announced for a moment after the panel closes, even when the view followed to the end.
#include <cstddef>
#include <string>

#include "game/app/GameScene.h"

namespace engine {
class Text;
}

namespace game {

class Feed;

class NewMessagesCue {
public:
    // How long the cue stays after a panel closed over items that arrived under it.
    static constexpr float AnnounceSeconds = 2.5f;

    NewMessagesCue(GameScene& scene, Feed& feed);
    void Wire();
    // Once a frame; `covered`: a panel or the comic lies over the feed.
    void Update(bool covered);
    // After the feed was rebuilt from the record: the items up to the one at the view's bottom
    // (`scrollItem`, or every item when it is negative) count as seen.
    void Restore(int scrollItem);
    void GlideToNewest();

    // Items in the feed the player has not had in view.
    size_t Count() const;
    bool IsShown() const { return shown; }
    // Whether it is still announcing items that arrived under a panel (for AnnounceSeconds).
    bool IsAnnouncing() const { return announce; }

private:
    void Show(bool value);
    void ShowCount();

    GameScene& scene;
    Feed& feed;
    engine::Text* label = nullptr;
    size_t seen = 0;
    bool shown = false;
    bool announce = false;
    float announceTicks = 0;
    float fadeTicks = 0;
    size_t shownCount = 0;
    std::string shownLanguage;
};

} // namespace game
