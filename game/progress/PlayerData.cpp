#include "game/progress/PlayerData.h"

namespace game {

void PlayerData::SetBeginTime(engine::Ticks ticks) {
    beginTime = ticks;
    TimeDelta = 0;
}

engine::Ticks PlayerData::Now() {
    if (beginTime == engine::MaxDateTimeTicks) beginTime = engine::MinDateTimeTicks;
    return beginTime + TimeDelta;
}

void PlayerData::AddFrameTime(float seconds) {
    TimeDelta += engine::SecondsToTicks(seconds);
}

} // namespace game
