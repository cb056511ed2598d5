/*
 * Once the panel stops blocking, one update starts music and comic, then passes `next` on.
 */
#include "game/app/WaitForLanguage.h"

#include "game/app/Game.h"

namespace game {

void WaitForLanguage::OnUpdate() {
    auto& game = Game();
    if (game.IsLanguagePanelBlocking()) return;
    game.PlayMusic();
    game.ShowComics(1);
    HandOver(std::move(next));
}

} // namespace game
