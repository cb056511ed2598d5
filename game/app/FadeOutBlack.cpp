#include "game/app/FadeOutBlack.h"

#include "game/app/Game.h"
#include "game/app/TittleAnimation.h"
#include "game/items/Utils.h"

namespace game {

void FadeOutBlack::OnUpdate() {
    auto& game = Game();
    if (Ticks() < 2) {
        // Halving maps the 2 s onto 0 to 1; 1 s gives 0.5.
        float v = Utils::Serp2(Ticks() * 0.5f);
        game.SetSplashColor({v, v, v, 1});
        return;
    }
    // The last frame before 2 s falls short of full white.
    game.SetSplashColor({1, 1, 1, 1});
    HandOver(std::make_unique<TittleAnimation>());
    game.PlayMusic();
}

} // namespace game
