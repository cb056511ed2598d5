/*
 * Holds one link of an action chain, owning the next until its time comes.
 */
#pragma once
// Waits Value seconds, then hands over to Next.
#include "game/app/GameAction.h"

namespace game {

class Delay final : public GameAction {
public:
    Delay(float value, std::unique_ptr<GameAction> next) : value(value), next(std::move(next)) {}
    float Value() const { return value; }
    const GameAction* Next() const { return next.get(); }
    const char* Name() const override { return "Delay"; }

protected:
    void OnUpdate() override {
        // Frames rarely land exactly on the value: with 0.3 s frames, a 1 s delay ends at 1.2 s.
        if (Ticks() >= value) HandOver(std::move(next));
    }

private:
    float value;
    std::unique_ptr<GameAction> next;
};

} // namespace game
