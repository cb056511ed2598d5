#pragma once
// Runs one frame of the engine, in this order (after the sound system's own step,
// AudioSystem::Update, and with Application::secondsUntilDue back at 0, no promise):
//   1. platform events: quit, resize, focus (OnApplicationFocus of every behaviour), keys (a
//      key or a press also wakes a resting sound device);
//   2. pointer input: hit test, press/release/click, drag and wheel to scroll views;
//   3. Start of new behaviours, then Update of every active behaviour, in tree order;
//   4. late step: scroll views move their content;
//   5. destroy pending objects;
//   6. canvas rebuild: meshes of dirty graphics (then their mesh effects);
//   7. draw, through the drawing callback the backend gives.
// It knows no window system: the backends (window, headless) feed it events and frame times.
#include <functional>

#include "engine/platform/FrameCost.h"
#include "engine/platform/FrameEvents.h"
#include "engine/ui/PointerRouter.h"

namespace engine {

class Scene;
class Canvas;

class Runtime {
public:
    explicit Runtime(Scene& scene);

    void SetDrawCallback(std::function<void(Scene&)> draw) { drawScene = std::move(draw); }
    // Lays the root canvas out for a screen of this many pixels.
    void SetScreenSize(int pixelWidth, int pixelHeight);
    // Runs one frame that lasted `deltaSeconds`. Returns false once a quit was asked for.
    bool RunFrame(float deltaSeconds, FrameEvents events);
    // Tells every behaviour about a focus change outside a frame (closing the window, say).
    void NotifyFocus(bool hasFocus);

    Scene& scene() { return sceneRef; }
    Canvas* mainCanvas() const;
    PointerRouter& pointer() { return router; }
    bool hasFocus() const { return focused; }
    size_t lastRebuildCount() const { return rebuilt; }
    const FrameCost& lastFrameCost() const { return cost; }

private:
    void ApplyPlatformEvents(const FrameEvents& events);
    void RoutePointer(const FrameEvents& events);

    Scene& sceneRef;
    PointerRouter router;
    std::function<void(Scene&)> drawScene;
    int width = 1080;
    int height = 1920;
    bool quit = false;
    bool focused = true;
    size_t rebuilt = 0;
    FrameCost cost;
};

} // namespace engine
