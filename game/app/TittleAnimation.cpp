/*
 * Fades in the first title where it stands and the second while it slides 50 units to its starting
 * x, then hands over to a delay carrying the main step.
 */
#include "game/app/TittleAnimation.h"

#include "game/app/Delay.h"
#include "game/app/Game.h"
#include "game/app/MainAction.h"
#include "game/items/Utils.h"

namespace game {

TittleAnimation::TittleAnimation() {
    auto& game = Game();
    tittleBegin1 = tittleEnd1 = game.TittleX(1);
    tittleEnd2 = game.TittleX(2);
    tittleBegin2 = tittleEnd2 - 50;
}

void TittleAnimation::OnUpdate() {
    auto& game = Game();
    float t = Ticks();
    if (t <= 2.5f) {
        // p reaches 1 at 2 seconds; q, lagging by 0.25, starts at 0.5 and reaches 1 at 2.5.
        float p = t * 0.5f;
        if (p <= 1) {
            game.SetTittleX(1, Utils::Serp2(tittleBegin1, tittleEnd1, p));
            game.SetTittleColor(1, {1, 1, 1, Utils::Serp(1, 0, 1 - p)});
        } else {
            game.SetTittleX(1, tittleEnd1);
            game.SetTittleColor(1, {1, 1, 1, 1});
        }
        float q = p - 0.25f;
        if (q > 0) {
            game.SetTittleX(2, Utils::Serp2(tittleBegin2, tittleEnd2, q));
            game.SetTittleColor(2, {1, 1, 1, Utils::Serp(1, 0, 1 - q)});
        }
        return;
    }
    // A frame may jump past 2.5, so the end values are set exactly.
    game.SetTittleX(1, tittleEnd1);
    game.SetTittleColor(1, {1, 1, 1, 1});
    game.SetTittleX(2, tittleEnd2);
    game.SetTittleColor(2, {1, 1, 1, 1});
    HandOver(std::make_unique<Delay>(2.0f, std::make_unique<MainAction>()));
}

} // namespace game
