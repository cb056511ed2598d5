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

// At load, on a first run: the opening comic's first pictures are decoded, and textures made
// for them, before the comic opens (after the language panel, or at once), so that none of its
// frames makes a texture.
void Game::RequestOpeningComics() {
    if (!ComicsItem) return;
    if (auto* comics = ComicsItem->GetComponent<Comics>()) comics->RequestOpeningPictures(1);
}

} // namespace game
