/*
 * Polls the static visibility flag and passes `next` on once clear.
 */
#include "game/app/WaitForComics.h"

#include "game/comics/Comics.h"

namespace game {

void WaitForComics::OnUpdate() {
    if (Comics::IsComicsVisible) return;
    HandOver(std::move(next));
}

} // namespace game
