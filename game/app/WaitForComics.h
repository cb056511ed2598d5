#pragma once
// Holds the start-up while a comics viewer is on screen, then hands over.
#include "game/app/GameAction.h"

namespace game {

class WaitForComics final : public GameAction {
public:
    explicit WaitForComics(std::unique_ptr<GameAction> next) : next(std::move(next)) {}
    const GameAction* Next() const { return next.get(); }
    const char* Name() const override { return "WaitForComics"; }

protected:
    void OnUpdate() override;

private:
    std::unique_ptr<GameAction> next;
};

} // namespace game
