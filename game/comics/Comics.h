#pragma once
// The comics viewer's shared state. IsComicsVisible is true from the moment a viewer is made
// until it hides itself; the start-up waits on it.
namespace game {

class Comics {
public:
    static inline bool IsComicsVisible = false;
};

} // namespace game
