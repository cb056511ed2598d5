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

// At load, on a first run: textures are made for the opening comic's first two pictures and the
// first is decoded before the comic opens (after the language panel, or at once), so that no
// frame of the comic makes a texture.
void Game::PrepareOpeningComic() {
    if (!ComicsItem) return;
    if (auto* comics = ComicsItem->GetComponent<Comics>()) comics->PrepareOpening(1);
}

} // namespace game
