#pragma once
// One step of the start-up chain. The controller holds the current step and, once per frame,
// adds the frame's duration to its ticks and runs OnUpdate. A finished step hands over by
// storing its successor in Game::GameAction; the successor runs from the next frame on.
#include <memory>

namespace game {

class Game;

class GameAction {
public:
    virtual ~GameAction() = default;
    void Update(float frameSeconds);
    float Ticks() const { return ticks; }
    static game::Game& Game();
    // The step's name as the state dump shows it.
    virtual const char* Name() const = 0;

protected:
    virtual void OnUpdate() {}
    // Makes `next` the current step. The caller must return right after: this step is freed.
    static void HandOver(std::unique_ptr<GameAction> next);

private:
    float ticks = 0;
};

} // namespace game
