/*
 * Maps a block GUID to the comic set its ending opens, by comparing it with four constants parsed
 * from text during static initialisation; other static initialisers must not rely on them.
 */
#include "game/story/ComicEndings.h"

namespace game {

namespace {
// Dereferences the parse result unchecked, so the text must be a valid GUID.
engine::Guid Constant(const char* text) { return *engine::Guid::Parse(text); }
} // namespace

const engine::Guid ComicEndings::win2Block1 = Constant("d4ef111f-64fe-49d7-b534-86a2a34cdf5f");
const engine::Guid ComicEndings::win2Block2 = Constant("a5ec7a93-ed9d-46c4-baf6-9111e5a1010d");
const engine::Guid ComicEndings::win3Block1 = Constant("b29bd919-aa9d-4e8b-a5a4-95a60ba06350");
const engine::Guid ComicEndings::win3Block2 = Constant("6da035ce-c32a-483f-8156-7a2337f9a314");

std::vector<engine::Guid> ComicEndings::Guids() { return {win2Block1, win2Block2, win3Block1, win3Block2}; }

int ComicEndings::ComicSetOf(engine::Guid block) {
    if (block == win2Block1 || block == win2Block2) return 2;
    if (block == win3Block1 || block == win3Block2) return 3;
    return NoComicSet;
}

} // namespace game
