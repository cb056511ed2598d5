/*
 * Derives the layout scale from the screen size and sizes the root rectangle to match.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Canvas::SetScreenSize(int pixelWidth, int pixelHeight) {
    pixels = {static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)};
    float logW = std::log2(pixels.x / referenceResolution.x);
    float logH = std::log2(pixels.y / referenceResolution.y);
    // Blending logarithms treats halving and doubling alike: at match 0.5, half the reference
    // width and twice its height give -1 and 1, so the scale is exp2(0) = 1.
    scale = std::exp2(logW + (logH - logW) * matchWidthOrHeight);
    // Written as a negation so that NaN, which a zero-sized screen can produce, also falls back to
    // 1.
    if (!(scale > 0)) scale = 1;
    if (RectTransform* rt = rectTransform()) {
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetAnchoredPosition({0, 0});
        rt->SetSizeDelta({pixels.x / scale, pixels.y / scale});
    }
}

Canvas* Canvas::RootOf(const GameObject* object) {
    if (!object) return nullptr;
    while (object->parent()) object = object->parent();
    return object->GetComponent<Canvas>();
}

void Canvas::Describe(FieldVisitor& v) {
    v.Field("referenceResolution", referenceResolution);
    v.Field("matchWidthOrHeight", matchWidthOrHeight);
}

} // namespace engine
