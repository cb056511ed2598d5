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

// Saturates at the largest point in time, so a crafted record cannot overflow the clock.
void PlayerData::AddFrameTime(float seconds) {
    engine::Ticks step = engine::SecondsToTicks(seconds);
    TimeDelta = TimeDelta > engine::MaxDateTimeTicks - step ? engine::MaxDateTimeTicks : TimeDelta + step;
}

} // namespace game
