#include "game/app/WaitForLanguage.h"

#include "game/app/Game.h"

namespace game {

void WaitForLanguage::OnUpdate() {
    auto& game = Game();
    if (game.IsLanguagePanelBlocking()) return;
    game.PlayMusic();
    HandOver(std::move(next));
}

} // namespace game
