/*
 * Builds a feed entry from a story step and its on-screen item.
 */
#include "game/items/GameItem.h"

#include "game/items/BaseItem.h"

namespace game {

GameItem::GameItem(game::BlockItem& blockItem, engine::Ticks startTime)
    : blockItem(&blockItem), guiItem(BaseItem::Create(blockItem, startTime)) {}

} // namespace game
