/*
 * Fades splash and titles out by this step's own ticks, while the conversation already runs
 * underneath.
 */
#include "game/app/MainAction.h"

#include "game/app/Game.h"
#include "game/items/Utils.h"

namespace game {

void MainAction::OnUpdate() {
    auto& game = Game();
    game.SetSplashRaycastTarget(false);
    float t = Ticks();
    if (t < 1) {
        game.SetSplashColor({1, 1, 1, Utils::Serp2(0, 1, 1 - t)});
        float a = Utils::Serp(1, 0, t);
        game.SetTittleColor(2, {1, 1, 1, a});
        game.SetTittleColor(1, {1, 1, 1, a});
    } else {
        // Set outright, since the last frame below 1 can leave some alpha behind.
        game.SetSplashColor({1, 1, 1, 0});
        game.SetTittleColor(1, {1, 1, 1, 0});
        game.SetTittleColor(2, {1, 1, 1, 0});
    }
    game.UpdateGame();
}

} // namespace game
