#pragma once
// Repair of a history saved with an earlier story script. The rule knows nothing of the story
// model: the caller says which blocks exist and which block can lead to which (by a choice, or
// by the review branch and its return). The longest prefix in which every entry exists and
// each entry can follow the one before is kept.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Guid.h"
#include "game/progress/PlayerData.h"

namespace game {

using BlockExists = std::function<bool(const engine::Guid& block)>;
using BlockCanLeadTo = std::function<bool(const engine::Guid& from, const engine::Guid& to)>;

// How many leading entries of `history` are playable.
size_t PlayableHistoryLength(const std::vector<engine::Guid>& history, const BlockExists& exists,
                             const BlockCanLeadTo& canLeadTo);

enum class HistoryRepairStatus {
    Unchanged, // every entry is playable
    Shortened, // the history was cut to its playable prefix; the last block starts over
    Emptied,   // nothing was playable: History is empty and the caller starts fresh
};

// Cuts the player's history to its playable prefix. When it shortens it, the now current block
// starts over: CurrentIndex 0, its clock restarted at the present story time, the view at the
// end of the feed.
HistoryRepairStatus RepairHistory(PlayerData& player, const BlockExists& exists, const BlockCanLeadTo& canLeadTo);

} // namespace game
