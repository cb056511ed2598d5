#pragma once
// What a feed item needs from the conversation it belongs to, handed to it at creation: where it
// is placed, the story clock it animates by, whether the story stands at an ending, and the
// signals it raises when the player answers, opens a comic or meets an ending. The feed owns it and outlives its
// items.
#include <cstddef>
#include <functional>
#include <utility>

#include "engine/core/Guid.h"

#include "engine/core/Ticks.h"

namespace engine {
class RectTransform;
}

namespace game {

class BlockItem;

struct ItemContext {
    engine::RectTransform* Content = nullptr;
    std::function<engine::Ticks()> Now;
    std::function<bool()> IsEnd;
    // The player pressed answer `which` (1 or 2) of a choice; false when the story did not take it.
    std::function<bool(const BlockItem& choice, int which)> OnAnswer;
    std::function<void(int comicsIndex)> OnOpenComics;
    // An ending card came to the feed (arrived or restored): the ending of `block` is found.
    std::function<void(const engine::Guid& block)> OnEndingShown;
    // The endings found so far, and the story's endings in all.
    std::function<std::pair<size_t, size_t>()> EndingsCount;
};

} // namespace game
