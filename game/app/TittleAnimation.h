#pragma once
// The two titles come in over 2.5 s: the first fades in where it stands, the second, 0.5 s
// later, fades in while sliding 50 units to the right into its place. Then a 2 s hold.
#include "game/app/GameAction.h"

namespace game {

class TittleAnimation final : public GameAction {
public:
    TittleAnimation();
    const char* Name() const override { return "TittleAnimation"; }

protected:
    void OnUpdate() override;

private:
    float tittleBegin1, tittleEnd1;
    float tittleBegin2, tittleEnd2;
};

} // namespace game
