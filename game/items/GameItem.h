#pragma once
// One entry of the feed: a story step and the on-screen item made for it.
#include "engine/core/Ticks.h"

namespace game {

class BlockItem;
class BaseItem;

class GameItem {
public:
    // Makes the on-screen item for the step (BaseItem::Create).
    GameItem(game::BlockItem& blockItem, engine::Ticks startTime);
    GameItem(game::BlockItem& blockItem, BaseItem* guiItem) : blockItem(&blockItem), guiItem(guiItem) {}

    game::BlockItem& BlockItem() const { return *blockItem; }
    BaseItem* GuiItem() const { return guiItem; }

private:
    game::BlockItem* blockItem;
    BaseItem* guiItem;
};

} // namespace game
