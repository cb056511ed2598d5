/*
 * Evaluates colour and alpha keys separately through one template, so the two lists may differ in
 * length and times. The template needs keys in time order and sorts a copy when they are not,
 * which leaves the gradient's own arrays untouched but costs an allocation on each evaluation.
 */
#include "engine/ui/ColorGradient.h"

#include <algorithm>

namespace engine {

namespace {
template <class Key, class Value, class Get>
Value EvaluateKeys(const std::vector<Key>& keys, float t, Value fallback, Get get) {
    if (keys.empty()) return fallback;
    auto byTime = [](const Key& a, const Key& b) { return a.time < b.time; };
    if (!std::is_sorted(keys.begin(), keys.end(), byTime)) {
        std::vector<Key> copy = keys;
        // The stable sort keeps keys of equal time in array order, which decides the value on each
        // side of a hard step.
        std::stable_sort(copy.begin(), copy.end(), byTime);
        return EvaluateKeys(copy, t, fallback, get);
    }
        struct View {
        const std::vector<Key>& keys;
        const Key* front() const { return &keys.front(); }
        const Key* back() const { return &keys.back(); }
        const Key* operator[](size_t i) const { return &keys[i]; }
        size_t size() const { return keys.size(); }
    } sorted{keys};
    if (t <= sorted.front()->time) return get(*sorted.front());
    if (t >= sorted.back()->time) return get(*sorted.back());
    for (size_t i = 1; i < sorted.size(); ++i) {
        const Key& a = *sorted[i - 1];
        const Key& b = *sorted[i];
        // The first key at or after t ends the segment. With two keys at 0.5, t = 0.5 gives the
        // first one's value, while anything just above starts from the second.
        if (t <= b.time) {
            float span = b.time - a.time;
            float k = span > 0 ? (t - a.time) / span : 1.0f;
            // With alpha 1 at 0.2 and 0 at 0.6, t = 0.3 gives k = 0.25 and alpha 0.75.
            return get(a) + (get(b) - get(a)) * k;
        }
    }
    // Reached only when comparisons fail, as with a NaN t.
    return get(*sorted.back());
}

struct Rgb {
    float r, g, b;
    Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(Rgb o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
};
} // namespace

Color ColorGradient::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    Rgb rgb = EvaluateKeys(colorKeys, t, Rgb{1, 1, 1},
                           [](const GradientColorKey& k) { return Rgb{k.color.r, k.color.g, k.color.b}; });
    float a = EvaluateKeys(alphaKeys, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.r, rgb.g, rgb.b, a};
}

float ColorGradient::EvaluateAlpha(float t) const {
    return EvaluateKeys(alphaKeys, std::clamp(t, 0.0f, 1.0f), 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
}

} // namespace engine
