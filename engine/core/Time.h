#pragma once
// Frame time. The platform sets it at the start of each frame: the window backend from the
// real clock, the headless backend from its fixed step.
#include <cstdint>

namespace engine {

class Time {
public:
    static float deltaTime() { return delta; }
    static float unscaledDeltaTime() { return delta; }
    static float time() { return static_cast<float>(elapsed); }
    static double timeAsDouble() { return elapsed; }
    static int64_t frameCount() { return frames; }

    // Called by the platform once per frame, before anything else runs.
    static void Advance(float frameSeconds) {
        delta = frameSeconds;
        elapsed += frameSeconds;
        ++frames;
    }
    static void Reset() {
        delta = 0;
        elapsed = 0;
        frames = 0;
    }

private:
    static inline float delta = 0;
    static inline double elapsed = 0;
    static inline int64_t frames = 0;
};

} // namespace engine
