#pragma once
// The four story blocks whose endings own an illustrated scene, and the comic set each opens
// (set 1 is the opening comic of the start-up sequence, so these are 2 and 3). The ending item
// shows the happy-ending message and the comics button for them; the authoring check makes sure
// the story still has these blocks and that they still end the story.
#include <vector>

#include "engine/core/Guid.h"

namespace game {

class ComicEndings {
public:
    static const engine::Guid win2Block1;
    static const engine::Guid win2Block2;
    static const engine::Guid win3Block1;
    static const engine::Guid win3Block2;

    // Returned by ComicSetOf for a block whose ending opens no comic.
    static constexpr int NoComicSet = -1;

    // The four GUIDs in the order they are compared: win2Block1, win2Block2, win3Block1, win3Block2.
    static std::vector<engine::Guid> Guids();
    // The comic set an ending of this block opens: 2, 3, or NoComicSet.
    static int ComicSetOf(engine::Guid block);
};

} // namespace game
