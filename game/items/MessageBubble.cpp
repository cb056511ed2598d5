/*
 * Fits a message's frame to the label on the same object. LateUpdate copies the label's opacity
 * and asks for new vertices when the text or the rectangle changes; DrawRect works out the area
 * from the label's preferred size, its alignment and the margin.
 */
#include "game/items/MessageBubble.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

engine::Text* MessageBubble::Label() const { return gameObject()->GetComponent<engine::Text>(); }

// Runs after every Update, so a label changed this frame is followed in the same frame.
void MessageBubble::LateUpdate() {
    engine::Text* label = Label();
    if (!label) return;
    engine::Color c = color();
    float alpha = label->color().a;
    if (c.a != alpha) SetColor({c.r, c.g, c.b, alpha});
    engine::Rect r = rectTransform()->rect();
    engine::Vector2 size{r.width, r.height};
    // The drawn area depends on both text and rectangle, so either change needs a rebuild;
    // builtSize remembers the last rectangle size seen.
    if (label->IsDirty() || size.x != builtSize.x || size.y != builtSize.y) {
        builtSize = size;
        SetVerticesDirty();
    }
}

engine::Rect MessageBubble::DrawRect() const {
    engine::Rect r = rectTransform()->rect();
    const engine::Text* label = Label();
    if (!label) return r;
    float w = std::min(r.width, label->preferredWidth());
    float h = std::min(r.height, label->preferredHeight());
    switch (label->alignment()) {
    // A text 300 wide, aligned right in a rectangle 500 wide, moves the left edge by 200.
    case engine::Text::HorizontalAlignment::Right: r.x += r.width - w; break;
    case engine::Text::HorizontalAlignment::Center: r.x += (r.width - w) * 0.5f; break;
    case engine::Text::HorizontalAlignment::Left: break;
    }
    switch (label->verticalAlignment()) {
    case engine::Text::VerticalAlignment::Top: r.y += r.height - h; break;
    case engine::Text::VerticalAlignment::Middle: r.y += (r.height - h) * 0.5f; break;
    case engine::Text::VerticalAlignment::Bottom: break;
    }
    // Left and bottom margins shift the origin, so the size loses them as well as the right and
    // top ones.
    return {r.x + margin.x, r.y + margin.y, w - margin.x - margin.z, h - margin.y - margin.w};
}

void MessageBubble::Describe(engine::FieldVisitor& v) {
    Image::Describe(v);
    engine::Vector4 old = margin;
    v.Field("margin", margin);
    if (margin != old) SetVerticesDirty();
}

} // namespace game
