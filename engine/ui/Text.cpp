/*
 * Turns a string and its style into coloured glyph quads and reports the size the text would like
 * to have. Setters store a value and mark the vertices dirty; OnPopulateMesh later asks LayoutFor
 * for a layout, which reuses the last one while its key matches. A new size scale or atlas
 * generation is not pushed to the labels: HasStaleContent finds it by comparing with the
 * generations recorded at the last build.
 */
#include "engine/ui/Text.h"

#include "engine/text/TextSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
TextStyle StyleOf(float size, float spacing, Text::HorizontalAlignment alignment) {
    TextStyle style;
    // The global factor becomes part of the style, so changing it also makes the layout and
    // preferred-size keys differ.
    style.FontSize = size * Text::sizeScale();
    style.LineSpacing = spacing;
    style.Alignment = alignment == Text::HorizontalAlignment::Center  ? TextAlignment::Center
                      : alignment == Text::HorizontalAlignment::Right ? TextAlignment::Right
                                                                       : TextAlignment::Left;
    return style;
}

// Describe compares against these exact words when it turns the name back into a value, so both
// places must change together.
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
    ContentChanged();
}

void Text::ContentChanged() {
    // The cache keys hold this number instead of the text, so a change to content that skips it
    // would leave old layouts in use.
    ++contentVersion;
    SetVerticesDirty();
}

TextStyle Text::Style() const { return StyleOf(size, spacing, horizontal); }

const TextLayout& Text::LayoutFor(float width, float scale) {
    TextSystem& system = TextSystem::Instance();
    // The key is taken before the layout call. Vertical alignment is absent because it only shifts
    // finished quads, and padding counts through width.
    const LayoutKey key{contentVersion, system.FontVersion(), Style(), width, scale, system.AtlasGeneration()};
    if (layoutKey == key) return layout;
    layout = system.Layout(content, key.Style, width, scale);
    // Laying out may have grown the atlas: the layout belongs to the generation it ends in.
    layoutKey = LayoutKey{key.ContentVersion, key.FontVersion, key.Style, width, scale, layout.AtlasGeneration};
    return layout;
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
    // The cached layout stays valid; only the quads are placed anew.
    vertical = value;
    SetVerticesDirty();
}

void Text::SetPadding(Vector4 value) {
    if (inset == value) return;
    inset = value;
    SetVerticesDirty();
}

float Text::preferredWidth() const {
    // The width is fixed at 0 because unwrapped text does not depend on the rectangle.
    const PreferredKey key{contentVersion, TextSystem::Instance().FontVersion(), Style(), 0};
    if (!cachedPreferredWidth || cachedPreferredWidth->first != key)
        cachedPreferredWidth.emplace(key, TextSystem::Instance().PreferredWidth(content, key.Style));
    // Padding is added outside the cache, so changing it needs no new measurement.
    return cachedPreferredWidth->second + inset.x + inset.z;
}

float Text::preferredHeight() const {
    // Wrapping uses the width left between the paddings, so a resized rectangle gives a new key.
    // Without a rectangle the width is 0.
    const float width = rectTransform() ? rectTransform()->rect().width - inset.x - inset.z : 0;
    const PreferredKey key{contentVersion, TextSystem::Instance().FontVersion(), Style(), width};
    if (!cachedPreferredHeight || cachedPreferredHeight->first != key)
        cachedPreferredHeight.emplace(key, TextSystem::Instance().PreferredHeight(content, key.Style, width));
    return cachedPreferredHeight->second + inset.y + inset.w;
}

const Bitmap* Text::mainTexture() const { return &TextSystem::Instance().Atlas(); }

bool Text::HasStaleContent() const {
    return builtAtlasGeneration != TextSystem::Instance().AtlasGeneration() || builtScaleGeneration != scaleGeneration;
}

void Text::SetSizeScale(float value) {
    if (value == globalScale) return;
    globalScale = value;
    // Being static, this cannot mark labels dirty itself; the raised generation lets each one
    // notice in HasStaleContent.
    ++scaleGeneration;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    Rect r = rectTransform()->rect();
    r = {r.x + inset.x, r.y + inset.y, r.width - inset.x - inset.z, r.height - inset.y - inset.w};
    float scale = pixelScale() > 0 ? pixelScale() : 1;
    const TextLayout& layout = LayoutFor(r.width, scale);
    // Must be read after LayoutFor, which may advance the generation; an earlier value would make
    // the fresh mesh look stale.
    builtAtlasGeneration = TextSystem::Instance().AtlasGeneration();
    builtScaleGeneration = scaleGeneration;

    float top = r.y + r.height;
    // Centres the text block: in a rectangle from 0 to 100, text 40 high gets its top at 70 and
    // ends at 30.
    if (vertical == VerticalAlignment::Middle) top = r.y + (r.height + layout.Height) / 2;
    if (vertical == VerticalAlignment::Bottom) top = r.y + layout.Height;
    Color32 c = Color32::FromColor(color());
    for (const GlyphQuad& q : layout.Quads) {
        // Quad y runs down from the text's top while local y runs up, so Y1 is the lower edge.
        // With top 70, Y0 5 and Y1 25, the glyph spans 45 to 65.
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
    // The alignments pass through the visitor as words, which it may replace; an unknown word
    // falls back to Left or Top.
    std::string h = Name(horizontal), vert = Name(vertical);
    v.Field("alignment", h);
    v.Field("verticalAlignment", vert);
    v.Field("padding", inset);
    horizontal = h == "Center" ? HorizontalAlignment::Center : h == "Right" ? HorizontalAlignment::Right : HorizontalAlignment::Left;
    vertical = vert == "Middle" ? VerticalAlignment::Middle : vert == "Bottom" ? VerticalAlignment::Bottom : VerticalAlignment::Top;
    // The visitor writes content directly, bypassing SetText, so the version has to be raised
    // here.
    if (content != oldContent) ++contentVersion;
    if (content != oldContent || size != oldSize || spacing != oldSpacing || horizontal != oldHorizontal ||
        vertical != oldVertical || inset != oldInset)
        SetVerticesDirty();
}

} // namespace engine
