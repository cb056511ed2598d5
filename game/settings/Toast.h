#pragma once
// A short line over everything, at the top of the screen over the header band, that says what a button did or
// why it could not ("No browser opened. The address: …", "Test crash report written to …"). It
// fades in, stays for a few seconds and fades out; a new line replaces the one shown. It takes
// no touches.
#include <string>

#include "game/app/GameScene.h"

namespace game {

class Toast {
public:
    static constexpr float ShowSeconds = 5.0f;

    explicit Toast(GameScene& scene) : scene(scene) {}
    void Show(const std::string& text);
    // Once a frame.
    void Update(float deltaTime);
    bool IsShown() const { return remaining > 0; }
    std::string Text() const;

private:
    GameScene& scene;
    float remaining = 0;
    float fade = 0;
};

} // namespace game
