#pragma once
// Holds the start-up while the language panel blocks input; once a language was picked it starts
// the music and the opening comic and hands over.
#include "game/app/GameAction.h"

namespace game {

class WaitForLanguage final : public GameAction {
public:
    explicit WaitForLanguage(std::unique_ptr<GameAction> next) : next(std::move(next)) {}
    const GameAction* Next() const { return next.get(); }
    const char* Name() const override { return "WaitForLanguage"; }

protected:
    void OnUpdate() override;

private:
    std::unique_ptr<GameAction> next;
};

} // namespace game
