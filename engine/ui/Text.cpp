#include "engine/ui/Text.h"

#include "engine/text/TextSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
TextStyle StyleOf(float size, float spacing, Text::HorizontalAlignment alignment) {
    TextStyle style;
    style.FontSize = size * Text::sizeScale();
    style.LineSpacing = spacing;
    style.Alignment = alignment == Text::HorizontalAlignment::Center  ? TextAlignment::Center
                      : alignment == Text::HorizontalAlignment::Right ? TextAlignment::Right
                                                                       : TextAlignment::Left;
    return style;
}

const char* Name(Text::HorizontalAlignment a) {
    switch (a) {
    case Text::HorizontalAlignment::Center: return "Center";
    case Text::HorizontalAlignment::Right: return "Right";
    default: return "Left";
    }
}

const char* Name(Text::VerticalAlignment a) {
    switch (a) {
    case Text::VerticalAlignment::Middle: return "Middle";
    case Text::VerticalAlignment::Bottom: return "Bottom";
    default: return "Top";
    }
}
} // namespace

void Text::SetText(std::string value) {
    if (content == value) return;
    content = std::move(value);
    SetVerticesDirty();
}

void Text::SetFontSize(float value) {
    if (size == value) return;
    size = value;
    SetVerticesDirty();
}

void Text::SetLineSpacing(float value) {
    if (spacing == value) return;
    spacing = value;
    SetVerticesDirty();
}

void Text::SetAlignment(HorizontalAlignment value) {
    if (horizontal == value) return;
    horizontal = value;
    SetVerticesDirty();
}

void Text::SetVerticalAlignment(VerticalAlignment value) {
    if (vertical == value) return;
    vertical = value;
    SetVerticesDirty();
}

void Text::SetPadding(Vector4 value) {
    if (inset == value) return;
    inset = value;
    SetVerticesDirty();
}

float Text::preferredWidth() const {
    return TextSystem::Instance().PreferredWidth(content, StyleOf(size, spacing, horizontal)) + inset.x + inset.z;
}

float Text::preferredHeight() const {
    float width = rectTransform() ? rectTransform()->rect().width - inset.x - inset.z : 0;
    return TextSystem::Instance().PreferredHeight(content, StyleOf(size, spacing, horizontal), width) + inset.y + inset.w;
}

const Bitmap* Text::mainTexture() const { return &TextSystem::Instance().Atlas(); }

bool Text::HasStaleContent() const {
    return builtAtlasGeneration != TextSystem::Instance().AtlasGeneration() || builtScaleGeneration != scaleGeneration;
}

void Text::SetSizeScale(float value) {
    if (value == globalScale) return;
    globalScale = value;
    ++scaleGeneration;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    Rect r = rectTransform()->rect();
    r = {r.x + inset.x, r.y + inset.y, r.width - inset.x - inset.z, r.height - inset.y - inset.w};
    float scale = pixelScale() > 0 ? pixelScale() : 1;
    TextLayout layout = TextSystem::Instance().Layout(content, StyleOf(size, spacing, horizontal), r.width, scale);
    builtAtlasGeneration = TextSystem::Instance().AtlasGeneration();
    builtScaleGeneration = scaleGeneration;

    float top = r.y + r.height;
    if (vertical == VerticalAlignment::Middle) top = r.y + (r.height + layout.Height) / 2;
    if (vertical == VerticalAlignment::Bottom) top = r.y + layout.Height;
    Color32 c = Color32::FromColor(color());
    for (const GlyphQuad& q : layout.Quads) {
        Rect glyph{r.x + q.X0, top - q.Y1, q.X1 - q.X0, q.Y1 - q.Y0};
        AddQuad(vh, glyph, {q.U0, q.V0}, {q.U1, q.V1}, c);
    }
}

void Text::Describe(FieldVisitor& v) {
    Graphic::Describe(v);
    // Visitors that only read (the dump, reference remapping, handler lookup) must not make the
    // mesh stale; a visitor that set something does.
    const std::string oldContent = content;
    const float oldSize = size, oldSpacing = spacing;
    const HorizontalAlignment oldHorizontal = horizontal;
    const VerticalAlignment oldVertical = vertical;
    const Vector4 oldInset = inset;
    v.Field("text", content);
    v.Field("fontSize", size);
    v.Field("lineSpacing", spacing);
    std::string h = Name(horizontal), vert = Name(vertical);
    v.Field("alignment", h);
    v.Field("verticalAlignment", vert);
    v.Field("padding", inset);
    horizontal = h == "Center" ? HorizontalAlignment::Center : h == "Right" ? HorizontalAlignment::Right : HorizontalAlignment::Left;
    vertical = vert == "Middle" ? VerticalAlignment::Middle : vert == "Bottom" ? VerticalAlignment::Bottom : VerticalAlignment::Top;
    if (content != oldContent || size != oldSize || spacing != oldSpacing || horizontal != oldHorizontal ||
        vertical != oldVertical || inset != oldInset)
        SetVerticesDirty();
}

} // namespace engine
