#pragma once
// The last step: releases the splash for touches, fades splash and titles out over the first
// second and runs the conversation every frame for the rest of the app's life.
#include "game/app/GameAction.h"

namespace game {

class MainAction final : public GameAction {
public:
    const char* Name() const override { return "MainAction"; }

protected:
    void OnUpdate() override;
};

} // namespace game
