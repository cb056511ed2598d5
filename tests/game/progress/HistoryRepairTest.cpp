/*
 * Checks how a saved history of blocks is cut back to the part that can still be played.
 * PlayableHistoryLength is tested alone, then RepairHistory on whole player records, with one test
 * for each of the statuses Unchanged, Shortened and Emptied. Both functions learn about the blocks
 * through two callbacks, Exists and CanLeadTo, which answer from the constant graph in Existing
 * and Links, so the tests share no changing state.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/progress/HistoryRepair.h"

namespace {

using engine::Guid;
using game::HistoryRepairStatus;

// The number goes into the last byte alone, so Bytes()[15] gives it back; it must stay within
// 0..255.
Guid Block(int n) {
    std::array<uint8_t, 16> bytes{};
    bytes[15] = static_cast<uint8_t>(n);
    return Guid(bytes);
}

// Blocks 1..6 exist; 1 leads to 2 and 3, 2 to 4, 3 to 5, 4 to 6 (say, into the review branch
// and back: the caller decides what "leads to" means).
const std::set<int> Existing = {1, 2, 3, 4, 5, 6};
const std::multimap<int, int> Links = {{1, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}};

// Comparing the whole GUID turns away one that merely ends in a known number.
bool Exists(const Guid& block) { return Existing.count(block.Bytes()[15]) && Block(block.Bytes()[15]) == block; }

// A block with no outgoing link, such as 5 or 6, gets an empty range and so leads nowhere.
bool CanLeadTo(const Guid& from, const Guid& to) {
    auto [begin, end] = Links.equal_range(from.Bytes()[15]);
    for (auto link = begin; link != end; ++link)
        if (Block(link->second) == to) return true;
    return false;
}

std::vector<Guid> Blocks(std::initializer_list<int> numbers) {
    std::vector<Guid> blocks;
    for (int n : numbers) blocks.push_back(Block(n));
    return blocks;
}

TEST(HistoryRepair, KeepsTheLongestPlayablePrefix) {
    struct Case {
        const char* Name;
        std::vector<Guid> History;
        size_t Kept;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"one block", Blocks({1}), 1},
        {"a whole path", Blocks({1, 2, 4, 6}), 4},
        {"the other branch", Blocks({1, 3, 5}), 3},
        {"unknown block at the end", Blocks({1, 2, 9}), 2},
        {"unknown block in the middle", Blocks({1, 9, 4, 6}), 1},
        {"unknown first block", Blocks({9, 1, 2}), 0},
        {"a step no choice makes", Blocks({1, 2, 5}), 2},
        {"a jump back to the start", Blocks({1, 2, 1, 2}), 2},
    };
    // In "a jump back to the start" all blocks exist, but 2 has no link to 1, so two entries stay.
    for (const Case& test : cases)
        EXPECT_EQ(game::PlayableHistoryLength(test.History, Exists, CanLeadTo), test.Kept) << test.Name;
}

TEST(HistoryRepair, ShortenedHistoryRestartsItsLastBlock) {
    game::PlayerData player;
    player.History = Blocks({1, 2, 9});
    player.CurrentIndex = 4;
    player.ScrollToItem = 12;
    player.SetBeginTime(10 * engine::TicksPerSecond);
    player.TimeDelta = 3 * engine::TicksPerSecond;

    EXPECT_EQ(game::RepairHistory(player, Exists, CanLeadTo), HistoryRepairStatus::Shortened);
    EXPECT_EQ(player.History, Blocks({1, 2}));
    EXPECT_EQ(player.CurrentIndex, 0);
    // The 3 seconds already played move into the begin time, 10 + 3 = 13, so the clock keeps its
    // reading while the delta restarts at 0.
    EXPECT_EQ(player.BeginTime(), 13 * engine::TicksPerSecond);
    EXPECT_EQ(player.TimeDelta, 0);
    EXPECT_EQ(player.ScrollToItem, -1);
}

TEST(HistoryRepair, PlayableHistoryIsLeftAlone) {
    game::PlayerData player;
    player.History = Blocks({1, 3, 5});
    player.CurrentIndex = 2;
    player.TimeDelta = 7;
    game::PlayerData before = player;
    EXPECT_EQ(game::RepairHistory(player, Exists, CanLeadTo), HistoryRepairStatus::Unchanged);
    EXPECT_EQ(player, before);
}

TEST(HistoryRepair, NothingPlayableEmptiesTheHistory) {
    game::PlayerData player;
    player.History = Blocks({9, 1});
    EXPECT_EQ(game::RepairHistory(player, Exists, CanLeadTo), HistoryRepairStatus::Emptied);
    EXPECT_TRUE(player.History.empty());
}

} // namespace
