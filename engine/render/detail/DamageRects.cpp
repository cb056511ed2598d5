/*
 * Gathers changed areas into a short list of disjoint pixel rectangles, which gives way to the
 * whole target once they cover enough of it. Reset must come first, since Add cuts against the
 * target it stores. Each Add then merges, trims the list to its limit and checks the area covered;
 * once whole, further adds are ignored until the next Reset.
 */
#include "engine/render/detail/DamageRects.h"

#include <algorithm>
#include <limits>

namespace engine::detail {

namespace {

int64_t AreaOf(const SDL_Rect& r) { return static_cast<int64_t>(r.w) * r.h; }

SDL_Rect Bounds(const SDL_Rect& a, const SDL_Rect& b) {
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The gap must be strictly less than the margin: with a margin of 8, a rectangle ending at x = 10
// is near one starting at 17, but not one starting at 18.
bool AreNear(const SDL_Rect& a, const SDL_Rect& b, int margin) {
    return a.x - margin < b.x + b.w && b.x < a.x + a.w + margin && a.y - margin < b.y + b.h &&
           b.y < a.y + a.h + margin;
}

bool Holds(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

} // namespace

void DamageRects::Reset(const SDL_Rect& targetRect) {
    target = targetRect;
    whole = false;
    rects.clear();
    // Filled here so that Rects() can return a reference to it once whole.
    wholeTarget.assign(1, target);
}

void DamageRects::AddWhole() {
    whole = true;
    rects.clear();
}

void DamageRects::Add(const SDL_Rect& r) {
    SDL_Rect cut;
    if (whole || !SDL_IntersectRect(&r, &target, &cut)) return;
    Merge(cut);
    while (rects.size() > MaxRects) MergeCheapestPair();
    if (static_cast<double>(Area()) >= MostOfTarget * static_cast<double>(AreaOf(target))) AddWhole();
}

// Takes in every rectangle near `r` (and then near the grown bounds) until none is left near
// it: the rectangles kept stay apart from each other.
void DamageRects::Merge(SDL_Rect r) {
    for (size_t i = 0; i < rects.size();) {
        if (AreNear(rects[i], r, NearPixels)) {
            r = Bounds(rects[i], r);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
            // The grown bounds may now reach rectangles already passed, so the scan starts over.
            i = 0;
        } else {
            ++i;
        }
    }
    rects.push_back(r);
}

void DamageRects::MergeCheapestPair() {
    size_t bestA = 0, bestB = 1;
    int64_t bestGrowth = std::numeric_limits<int64_t>::max();
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b) {
            // The extra pixels the bounds would take in: two 10 x 10 squares in a row, 10 apart,
            // give 300 - 100 - 100 = 100.
            int64_t growth = AreaOf(Bounds(rects[a], rects[b])) - AreaOf(rects[a]) - AreaOf(rects[b]);
            if (growth < bestGrowth) bestGrowth = growth, bestA = a, bestB = b;
        }
    SDL_Rect merged = Bounds(rects[bestA], rects[bestB]);
    // bestB is the later index, so erasing it first leaves bestA valid.
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestB));
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestA));
    Merge(merged);
}

bool DamageRects::CutsAcross(const SDL_Rect& r) const {
    for (const SDL_Rect& d : Rects())
        if (SDL_HasIntersection(&d, &r) && !Holds(d, r)) return true;
    return false;
}

int64_t DamageRects::Area() const {
    int64_t sum = 0;
    for (const SDL_Rect& r : Rects()) sum += AreaOf(r);
    return sum;
}

} // namespace engine::detail
