#pragma once
// Points in time and time spans in ticks of 100 ns, as the story clock and the save file use them.
#include <cmath>
#include <cstdint>

namespace engine {

using Ticks = int64_t;

constexpr Ticks TicksPerMillisecond = 10'000;
constexpr Ticks TicksPerSecond = 10'000'000;
// The last tick of 31 December 9999: the largest point in time a save file can hold.
constexpr Ticks MaxDateTimeTicks = 3'155'378'975'999'999'999;
constexpr Ticks MinDateTimeTicks = 0;

// Seconds become a time span rounded to the nearest whole millisecond (halves away from zero).
inline Ticks SecondsToTicks(double seconds) {
    return static_cast<Ticks>(std::llround(seconds * 1000.0)) * TicksPerMillisecond;
}

inline double TicksToSeconds(Ticks ticks) { return static_cast<double>(ticks) / TicksPerSecond; }

} // namespace engine
