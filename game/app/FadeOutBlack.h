#pragma once
// Brightens the splash picture out of black in 2 s, then hands over to the titles.
#include "game/app/GameAction.h"

namespace game {

class FadeOutBlack final : public GameAction {
public:
    const char* Name() const override { return "FadeOutBlack"; }

protected:
    void OnUpdate() override;
};

} // namespace game
