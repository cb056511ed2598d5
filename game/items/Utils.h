#pragma once
// The easing curves every animation uses, in single precision. The three-argument forms go from
// t1 (at s = 0) to t2 (at s = 1); the one-argument forms are the same curves from 0 to 1.
namespace game {

class Utils {
public:
    static float Lerp(float t1, float t2, float s);
    // Quarter sine: fast start, soft arrival.
    static float Serp(float t1, float t2, float s);
    // Mirrored quarter sine: soft start, fast arrival.
    static float SerpInv(float t1, float t2, float s);
    // Half cosine: soft start and soft arrival.
    static float Serp2(float t1, float t2, float s);

    static float Lerp(float t);
    static float Serp(float t);
    static float SerpInv(float t);
    static float Serp2(float t);
};

} // namespace game
