#include "game/app/WaitForLanguage.h"

#include "game/app/Game.h"

namespace game {

void WaitForLanguage::OnUpdate() {
    if (Game().IsLanguagePanelBlocking()) return;
    HandOver(std::move(next));
}

} // namespace game
