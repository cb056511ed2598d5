/*
 * Holds a graphic's mesh and rebuilds it only when its inputs changed: the dirty mark, the
 * rectangle, the pixel scale or stale content. A rebuild fills the mesh through OnPopulateMesh and
 * then passes it through the active effects.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/BaseMeshEffect.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::SetColor(Color value) {
    if (graphicColor == value) return;
    graphicColor = value;
    SetVerticesDirty();
}

bool Graphic::RebuildIfNeeded(float pixelScale) {
    RectTransform* rt = rectTransform();
    if (!rt) return false;
    uint64_t version = RectTransform::LayoutVersion();
    bool layoutMoved = version != checkedLayoutVersion;
    checkedLayoutVersion = version;
    // The cheap test comes first: while the layout version stands still, the rectangle need not be
    // worked out.
    if (!isDirty && !layoutMoved && pixelScale == builtPixelScale && !HasStaleContent()) return false;
    Rect r = rt->rect();
    // The layout version is shared by all rectangles, so it also moves when another one changes;
    // comparing this rectangle avoids a needless rebuild.
    if (!isDirty && r == builtRect && pixelScale == builtPixelScale && !HasStaleContent()) return false;

    builtRect = r;
    builtPixelScale = pixelScale;
    // Cleared before the mesh is filled, so a dirty mark set during the rebuild survives to the
    // next call.
    isDirty = false;
    mesh.Clear();
    OnPopulateMesh(mesh);
    for (void* found : gameObject()->ComponentsOfType<BaseMeshEffect>())
        if (auto* effect = static_cast<BaseMeshEffect*>(found); effect->isActiveAndEnabled()) effect->ModifyMesh(mesh);
    ++rebuildCount;
    return true;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    AddQuad(vh, rectTransform()->rect(), {0, 0}, {1, 1}, Color32::FromColor(graphicColor));
}

void Graphic::AddQuad(VertexHelper& vh, Rect r, Vector2 uvMin, Vector2 uvMax, Color32 c) const {
    std::array<UIVertex, 4> quad;
    Vector2 corners[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    // The v coordinate runs against y: the corners at r.y take uvMax.y and those at r.y + r.height
    // take uvMin.y. Corners and uvs must keep the same order.
    Vector2 uvs[4] = {{uvMin.x, uvMax.y}, {uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = Vector3(corners[i]);
        quad[i].color = c;
        quad[i].uv0 = uvs[i];
    }
    vh.AddUIVertexQuad(quad);
}

void Graphic::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("color", graphicColor);
    v.Field("raycastTarget", raycastTarget);
}

} // namespace engine
