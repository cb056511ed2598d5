#pragma once
// The part of the target a frame draws again: a few disjoint pixel rectangles, or the whole
// target. A rectangle that overlaps another or lies within NearPixels of it is merged with it
// into their bounds, so no pixel is drawn twice in one frame (a second blend would change it) and
// a handful of rectangles cover what changed. Past MaxRects the two whose bounds add the least
// area are merged; once the rectangles cover MostOfTarget of the target, the whole target is
// taken (drawing all of it at once is then no dearer).
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::detail {

class DamageRects {
public:
    static constexpr size_t MaxRects = 8;
    static constexpr int NearPixels = 8;
    static constexpr double MostOfTarget = 0.6;

    // Empty, within `target`.
    void Reset(const SDL_Rect& target);
    void AddWhole();
    // `r` cut to the target; an empty rectangle adds nothing.
    void Add(const SDL_Rect& r);

    bool isWhole() const { return whole; }
    bool isEmpty() const { return !whole && rects.empty(); }
    // Disjoint; the target alone once whole.
    const std::vector<SDL_Rect>& Rects() const { return whole ? wholeTarget : rects; }
    // Whether `r` overlaps a rectangle without lying inside it.
    bool CutsAcross(const SDL_Rect& r) const;
    int64_t Area() const;

private:
    void Merge(SDL_Rect r);
    void MergeCheapestPair();

    SDL_Rect target{};
    bool whole = false;
    std::vector<SDL_Rect> rects;
    std::vector<SDL_Rect> wholeTarget;
};

} // namespace engine::detail
