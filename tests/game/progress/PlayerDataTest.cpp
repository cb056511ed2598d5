/*
 * Checks the record's defaults and its block clock, which is a begin time plus the delta that
 * frames add to it. Reading the clock can change the record, since the first Now() fixes the begin
 * time. The tests therefore depend on the order of their calls.
 */
#include <gtest/gtest.h>

#include "game/progress/PlayerData.h"

namespace {

using engine::TicksPerMillisecond;
using game::PlayerData;

TEST(PlayerData, StartsWithTheDefaultsOfAFreshRecord) {
    PlayerData player;
    EXPECT_FALSE(player.IsReaTime);
    EXPECT_EQ(player.BeginTime(), engine::MaxDateTimeTicks);
    EXPECT_EQ(player.CurrentIndex, 0);
    EXPECT_EQ(player.TimeDelta, 0);
    EXPECT_FALSE(player.IsWait);
    EXPECT_TRUE(player.History.empty());
    EXPECT_TRUE(player.IsMusicEnabled);
    EXPECT_TRUE(player.IsSoundEnabled);
    EXPECT_EQ(player.ScrollToItem, -1);
    EXPECT_EQ(player.Language, "");
    EXPECT_TRUE(player.BlockAfterReview.IsEmpty());
}

// The default begin time, MaxDateTimeTicks, means "not started". The first Now() replaces it with
// 0, so 0 + 5 ms reads as 5 ms; later readings keep that start.
TEST(PlayerData, ClockNotYetStartedStartsAtTickZeroOnFirstReading) {
    PlayerData player;
    player.TimeDelta = 5 * TicksPerMillisecond;
    EXPECT_EQ(player.Now(), 5 * TicksPerMillisecond);
    EXPECT_EQ(player.BeginTime(), 0);
    player.TimeDelta += TicksPerMillisecond;
    EXPECT_EQ(player.Now(), 6 * TicksPerMillisecond);
}

TEST(PlayerData, SettingBeginTimeRestartsTheBlockTime) {
    PlayerData player;
    player.AddFrameTime(2.0f);
    // Now() is read first, as 0 + 2 s; the setter then takes 2 s as the start and clears the
    // delta, so the time shown does not jump.
    player.SetBeginTime(player.Now());
    EXPECT_EQ(player.BeginTime(), 2 * engine::TicksPerSecond);
    EXPECT_EQ(player.TimeDelta, 0);
    EXPECT_EQ(player.Now(), 2 * engine::TicksPerSecond);
}

TEST(PlayerData, FrameTimeIsRoundedToWholeMilliseconds) {
    struct Case {
        float Seconds;
        engine::Ticks AddedMs;
    };
    const Case cases[] = {{0.016667f, 17}, {0.0164f, 16}, {0.0f, 0}, {0.0004f, 0}, {0.0006f, 1}, {1.5f, 1500}};
    for (const Case& test : cases) {
        PlayerData player;
        player.TimeDelta = 3 * TicksPerMillisecond;
        player.AddFrameTime(test.Seconds);
        EXPECT_EQ(player.TimeDelta, (3 + test.AddedMs) * TicksPerMillisecond) << test.Seconds;
    }
    // Each frame is rounded by itself and no remainder is carried: 16.67 ms becomes 17, so sixty
    // frames add 1020 ms, not 1000.
    PlayerData sixtyFrames;
    for (int i = 0; i < 60; ++i) sixtyFrames.AddFrameTime(1.0f / 60.0f);
    EXPECT_EQ(sixtyFrames.TimeDelta, 60 * 17 * TicksPerMillisecond);
}

} // namespace
