/*
 * Advances a start-up step's clock before running it, so its first OnUpdate already counts that
 * frame's duration.
 */
#include "game/app/GameAction.h"

#include "game/app/Game.h"

namespace game {

void GameAction::Update(float frameSeconds) {
    ticks += frameSeconds;
    OnUpdate();
}

game::Game& GameAction::Game() { return *Game::Instance(); }

void GameAction::HandOver(std::unique_ptr<GameAction> next) { Game().SetGameAction(std::move(next)); }

} // namespace game
