#pragma once
// A text label: the text is shaped and wrapped at the rectangle's width by the text service
// and drawn as one glyph quad per visible glyph from the shared glyph atlas, in the label's
// colour. preferredWidth is the unwrapped width of the text, preferredHeight its height when
// wrapped at the current width; both are exactly what the mesh lays out.
//
// The layout is kept with what it was made from (the text, its style, the width, the pixel
// scale, the atlas generation) and made again only when one of them changes: a mesh rebuilt
// every frame for an effect (a colour sweep) or a rectangle that only moves or grows in height
// costs the quads, not the shaping and line breaking of the whole text.
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Vector4.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextStyle.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text final : public ComponentBase<Text, Graphic> {
public:
    static constexpr const char* StaticTypeName() { return "Text"; }
    enum class HorizontalAlignment { Left, Center, Right };
    enum class VerticalAlignment { Top, Middle, Bottom };

    const std::string& text() const { return content; }
    void SetText(std::string value);
    float fontSize() const { return size; }
    void SetFontSize(float value);
    float lineSpacing() const { return spacing; }
    void SetLineSpacing(float value);
    HorizontalAlignment alignment() const { return horizontal; }
    void SetAlignment(HorizontalAlignment value);
    VerticalAlignment verticalAlignment() const { return vertical; }
    void SetVerticalAlignment(VerticalAlignment value);

    // Space kept free inside the rectangle: left, bottom, right, top. The preferred sizes include it.
    Vector4 padding() const { return inset; }
    void SetPadding(Vector4 value);

    // One factor for every label's font size: the player's text size. Labels lay out again with
    // the next rebuild.
    static float sizeScale() { return globalScale; }
    static void SetSizeScale(float value);

    float preferredWidth() const;
    float preferredHeight() const;

    const Bitmap* mainTexture() const override;
    void Describe(FieldVisitor& visitor) override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;
    bool HasStaleContent() const override;

private:
    struct LayoutKey {
        uint64_t ContentVersion = 0;
        uint32_t FontVersion = 0;
        TextStyle Style;
        float Width = 0;
        float PixelScale = 0;
        uint64_t AtlasGeneration = 0;
        bool operator==(const LayoutKey&) const = default;
    };
    struct PreferredKey {
        uint64_t ContentVersion = 0;
        uint32_t FontVersion = 0;
        TextStyle Style;
        float Width = 0;
        bool operator==(const PreferredKey&) const = default;
    };

    TextStyle Style() const;
    const TextLayout& LayoutFor(float width, float scale);
    void ContentChanged();

    std::string content;
    uint64_t contentVersion = 1;
    TextLayout layout;
    std::optional<LayoutKey> layoutKey;
    mutable std::optional<std::pair<PreferredKey, float>> cachedPreferredWidth;
    mutable std::optional<std::pair<PreferredKey, float>> cachedPreferredHeight;
    float size = 40;
    float spacing = 1;
    HorizontalAlignment horizontal = HorizontalAlignment::Left;
    VerticalAlignment vertical = VerticalAlignment::Top;
    Vector4 inset{};
    uint64_t builtAtlasGeneration = 0;
    uint64_t builtScaleGeneration = 0;
    static inline float globalScale = 1;
    static inline uint64_t scaleGeneration = 0;
};

} // namespace engine
