#pragma once
// Shared by an object and every reference to it: the object clears Alive when it is destroyed,
// so references read as empty afterwards instead of pointing into freed memory.
#include <memory>

namespace engine {

struct LifeToken {
    bool Alive = true;
};

using LifeTokenPtr = std::shared_ptr<LifeToken>;

} // namespace engine
