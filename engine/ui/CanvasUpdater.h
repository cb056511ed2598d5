#pragma once
// The canvas rebuild step of the frame: every active, enabled graphic whose mesh is stale is
// rebuilt once, at its canvas's scale.
#include <cstddef>

namespace engine {

class Scene;

class CanvasUpdater {
public:
    // Returns the number of meshes rebuilt.
    static size_t RebuildGraphics(Scene& scene);
};

} // namespace engine
