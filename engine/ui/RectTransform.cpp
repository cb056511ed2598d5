#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace {
template <class T>
bool Assign(T& field, const T& value, uint64_t& version) {
    if (field == value) return false;
    field = value;
    ++version;
    return true;
}
} // namespace

void RectTransform::SetAnchorMin(Vector2 v) { Assign(minAnchor, v, layoutVersion); }
void RectTransform::SetAnchorMax(Vector2 v) { Assign(maxAnchor, v, layoutVersion); }
void RectTransform::SetPivot(Vector2 v) { Assign(pivotPoint, v, layoutVersion); }
void RectTransform::SetAnchoredPosition(Vector2 v) { Assign(position, Vector3(v.x, v.y, position.z), layoutVersion); }
void RectTransform::SetAnchoredPosition3D(Vector3 v) { Assign(position, v, layoutVersion); }
void RectTransform::SetSizeDelta(Vector2 v) { Assign(size, v, layoutVersion); }
void RectTransform::SetLocalScale(Vector3 v) { Assign(scale, v, layoutVersion); }
void RectTransform::SetRotation(float degrees) { Assign(rotationZ, degrees, layoutVersion); }

void RectTransform::SetHeight(float value) {
    float parentHeight = ParentRectOf(parentRect()).height;
    SetSizeDelta({size.x, value - parentHeight * (maxAnchor.y - minAnchor.y)});
}

void RectTransform::SetWidth(float value) {
    float parentWidth = ParentRectOf(parentRect()).width;
    SetSizeDelta({value - parentWidth * (maxAnchor.x - minAnchor.x), size.y});
}

RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? p->rectTransform() : nullptr;
}

RectTransform* RectTransform::root() const {
    const RectTransform* r = this;
    while (RectTransform* p = r->parentRect()) r = p;
    return const_cast<RectTransform*>(r);
}

Rect RectTransform::ParentRectOf(const RectTransform* parent) { return parent ? parent->rect() : Rect{}; }

Rect RectTransform::rect() const {
    Rect parent = ParentRectOf(parentRect());
    float w = parent.width * (maxAnchor.x - minAnchor.x) + size.x;
    float h = parent.height * (maxAnchor.y - minAnchor.y) + size.y;
    return {-pivotPoint.x * w, -pivotPoint.y * h, w, h};
}

Vector2 RectTransform::localPosition() const {
    const RectTransform* parent = parentRect();
    if (!parent) {
        Rect r = rect();
        return {position.x + pivotPoint.x * r.width, position.y + pivotPoint.y * r.height};
    }
    Rect p = parent->rect();
    Vector2 anchorsAtPivot{minAnchor.x + (maxAnchor.x - minAnchor.x) * pivotPoint.x,
                      minAnchor.y + (maxAnchor.y - minAnchor.y) * pivotPoint.y};
    return {p.x + p.width * anchorsAtPivot.x + position.x, p.y + p.height * anchorsAtPivot.y + position.y};
}

Matrix2D RectTransform::localMatrix() const {
    return Matrix2D::Compose(localPosition(), rotationZ, {scale.x, scale.y});
}

Matrix2D RectTransform::worldMatrix() const {
    Matrix2D m = localMatrix();
    for (const RectTransform* p = parentRect(); p; p = p->parentRect()) m = p->localMatrix() * m;
    return m;
}

Vector3 RectTransform::position3D() const {
    Vector2 p = worldPosition();
    return {p.x, p.y, position.z};
}

Vector2 RectTransform::worldPosition() const { return worldMatrix().Apply({0, 0}); }

Vector2 RectTransform::screenPosition() const {
    Vector2 w = worldPosition();
    return {w.x, root()->rect().height - w.y};
}

Vector2 RectTransform::WorldToLocal(Vector2 world) const { return worldMatrix().Inverse().Apply(world); }

void RectTransform::SetParent(RectTransform* parent, bool keepWorld) {
    Vector2 world = worldPosition();
    gameObject()->SetParent(parent ? parent->gameObject() : nullptr);
    ++layoutVersion;
    if (!keepWorld) return;
    // Move the pivot back to where it was: the anchored position shifts by the difference,
    // measured in the new parent's local frame.
    RectTransform* p = parentRect();
    Vector2 wanted = p ? p->worldMatrix().Inverse().Apply(world) : world;
    Vector2 delta = wanted - localPosition();
    SetAnchoredPosition(anchoredPosition() + delta);
}

void RectTransform::Describe(FieldVisitor& v) {
    v.Field("anchorMin", minAnchor);
    v.Field("anchorMax", maxAnchor);
    v.Field("pivot", pivotPoint);
    v.Field("anchoredPosition", position);
    v.Field("sizeDelta", size);
    v.Field("localScale", scale);
    v.Field("rotation", rotationZ);
}

} // namespace engine
