// Game's entry to the comics viewer.
#include "game/app/Game.h"
#include "game/comics/Comics.h"

namespace game {

void Game::ShowComics(int index) {
    engine::GameObject* viewer = CopyUnderGame(ComicsItem);
    if (!viewer) return;
    if (auto* comics = viewer->GetComponent<Comics>()) {
        comics->ComicsIndex = index;
        comics->CanvasTransform = canvasTransform;
    }
}

} // namespace game
