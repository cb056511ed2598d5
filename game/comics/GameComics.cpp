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

// The opening comic follows the language panel: its first pictures are decoded, and their
// textures made, while the player chooses, so the comic's first frames upload nothing.
void Game::RequestOpeningComics() {
    if (!ComicsItem) return;
    if (auto* comics = ComicsItem->GetComponent<Comics>()) comics->RequestOpeningPictures(1);
}

} // namespace game
