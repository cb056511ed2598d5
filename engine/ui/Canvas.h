#pragma once
// The root of a UI tree. Its scaler maps layout units to pixels: with the reference resolution
// 1080 x 1920 matching height, one layout unit is screenHeight / 1920 pixels, and the root
// rectangle becomes the screen in layout units (width = pixels / scale).
#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

class Canvas final : public ComponentBase<Canvas> {
public:
    static constexpr const char* StaticTypeName() { return "Canvas"; }

    Vector2 referenceResolution{1080, 1920};
    // 0 matches width, 1 matches height; between, a logarithmic blend.
    float matchWidthOrHeight = 1;

    // Sets the scale and the root rectangle for a screen of this many pixels.
    void SetScreenSize(int pixelWidth, int pixelHeight);
    float scaleFactor() const { return scale; }
    Vector2 screenPixels() const { return pixels; }

    // The canvas at the root of `object`'s tree, or null.
    static Canvas* RootOf(const GameObject* object);

    void Describe(FieldVisitor& visitor) override;

private:
    float scale = 1;
    Vector2 pixels{1080, 1920};
};

} // namespace engine
