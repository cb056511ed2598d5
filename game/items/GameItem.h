#pragma once
// One entry of the feed: a story step, the on-screen item made for it, and the step's place in
// the story's walk (a step whose kind has no template is walked but not shown). While a long
// record's feed fills from the end (Feed::IsFilling), the oldest entries have no item yet.
#include <cstddef>

#include "engine/core/Ticks.h"

namespace game {

class BlockItem;
class BaseItem;

class GameItem {
public:
    GameItem(game::BlockItem& blockItem, BaseItem* guiItem, size_t walkIndex = 0)
        : blockItem(&blockItem), guiItem(guiItem), walkIndex(walkIndex) {}

    game::BlockItem& BlockItem() const { return *blockItem; }
    BaseItem* GuiItem() const { return guiItem; }
    void SetGuiItem(BaseItem* item) { guiItem = item; }
    size_t WalkIndex() const { return walkIndex; }

private:
    game::BlockItem* blockItem;
    BaseItem* guiItem;
    size_t walkIndex;
};

} // namespace game
