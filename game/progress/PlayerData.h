#pragma once
// Everything the game remembers about a player: the blocks entered, the place inside the
// current block, the story clock, the sound switches, the language and the block to go on with
// after the review branch. Fields are declared in the order the save file stores them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Guid.h"
#include "engine/core/Ticks.h"

namespace game {

class PlayerData {
public:
    // Kept with the record for the save file; nothing in the game reads or changes it.
    bool IsReaTime = false;

    // Start of the current block on the story clock. Setting it restarts the block's time.
    engine::Ticks BeginTime() const { return beginTime; }
    void SetBeginTime(engine::Ticks ticks);

    // The story clock: BeginTime + TimeDelta. A clock not yet started (BeginTime still the
    // maximum point in time) starts here, at tick 0.
    engine::Ticks Now();

    // One frame of story time, rounded to the nearest whole millisecond.
    void AddFrameTime(float seconds);

    int32_t CurrentIndex = 0;
    engine::Ticks TimeDelta = 0;
    // Kept with the record for the save file; nothing in the game reads or changes it.
    bool IsWait = false;
    std::vector<engine::Guid> History;
    bool IsMusicEnabled = true;
    bool IsSoundEnabled = true;
    int32_t ScrollToItem = -1;
    std::string Language;
    engine::Guid BlockAfterReview;

    bool operator==(const PlayerData&) const = default;

private:
    engine::Ticks beginTime = engine::MaxDateTimeTicks;
};

} // namespace game
