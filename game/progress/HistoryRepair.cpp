/*
 * Finds how many leading entries of a history still hold, cuts the rest, and restarts the block
 * that is then last.
 */
#include "game/progress/HistoryRepair.h"

namespace game {

size_t PlayableHistoryLength(const std::vector<engine::Guid>& history, const BlockExists& exists,
                             const BlockCanLeadTo& canLeadTo) {
    size_t length = 0;
    while (length < history.size()) {
        const engine::Guid& entry = history[length];
        if (!exists(entry)) break;
        // The first entry has no predecessor, so it only has to exist.
        if (length > 0 && !canLeadTo(history[length - 1], entry)) break;
        ++length;
    }
    return length;
}

HistoryRepairStatus RepairHistory(PlayerData& player, const BlockExists& exists, const BlockCanLeadTo& canLeadTo) {
    size_t length = PlayableHistoryLength(player.History, exists, canLeadTo);
    if (length == player.History.size()) return HistoryRepairStatus::Unchanged;
    player.History.resize(length);
    if (length == 0) return HistoryRepairStatus::Emptied;
    player.CurrentIndex = 0;
    // Now() is read before TimeDelta is zeroed, so the clock does not jump: begin 1000 and delta
    // 300 become begin 1300 and delta 0.
    player.SetBeginTime(player.Now());
    // Feed indices of the old history no longer mean the same items.
    player.ScrollToItem = -1;
    return HistoryRepairStatus::Shortened;
}

} // namespace game
