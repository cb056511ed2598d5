/*
 * Computes linear and sine easing; s is not clamped, so outside 0 to 1 the sine curves turn back.
 */
#include "game/items/Utils.h"

#include <cmath>

namespace game {

namespace {
constexpr float Pi = 3.1415927f;
constexpr float HalfPi = 1.5707964f;
} // namespace

float Utils::Lerp(float t1, float t2, float s) { return (t2 - t1) * s + t1; }

float Utils::Serp(float t1, float t2, float s) {
    if (s == 1.0f) return t2;
    if (s == 0.0f) return t1;
    return (t2 - t1) * std::sin((s * Pi) * 0.5f) + t1;
}

float Utils::SerpInv(float t1, float t2, float s) { return Serp(t2, t1, 1.0f - s); }

// The sine rises from -1 to 1 and is rescaled to 0 to 1: going from 0 to 10, s = 0.25 gives about
// 1.46. The ends return t1 and t2 exactly, free of rounding in the sine.
float Utils::Serp2(float t1, float t2, float s) {
    if (s == 1.0f) return t2;
    if (s == 0.0f) return t1;
    return (t2 - t1) * ((std::sin(s * Pi - HalfPi) + 1.0f) * 0.5f) + t1;
}

float Utils::Lerp(float t) { return t + 0.0f; }
float Utils::Serp(float t) { return Serp(0, 1, t); }
float Utils::SerpInv(float t) { return Serp(1, 0, 1.0f - t); }
float Utils::Serp2(float t) { return Serp2(0, 1, t); }

} // namespace game
