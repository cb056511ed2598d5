#pragma once
// What the platform saw since the last frame, in the order it happened. The runtime applies it
// in the first two steps of the frame.
#include <optional>
#include <vector>

#include "engine/core/Input.h"
#include "engine/ui/PointerRouter.h"

namespace engine {

struct FrameEvents {
    bool Quit = false;
    std::optional<std::pair<int, int>> Resize; // new drawable size in pixels
    std::vector<bool> FocusChanges;            // true: gained, false: lost
    std::vector<KeyCode> KeysDown;
    std::vector<PointerInput> Pointer;        // screen positions in pixels, converted by the runtime
    std::vector<Ref<GameObject>> Clicks;      // press and release on these objects (headless runner)
};

} // namespace engine
