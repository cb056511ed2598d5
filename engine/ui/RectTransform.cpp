/*
 * Computes layout rectangles and matrices only when they are read. The setters go through Assign
 * to MarkChanged, while the getters go through Current, which calls Compute if the kept values no
 * longer hold. The shared layoutVersion tells that something changed somewhere; settingsVersion
 * and the parent's stamp tell whether it concerns this object.
 */
#include "engine/ui/RectTransform.h"

#include <tuple>

#include "engine/core/GameObject.h"

namespace engine {

// derived keeps its defaults, and its stamp of 0 forces a computation on the first read.
RectTransform::RectTransform(const RectTransform& other)
    : ComponentBase(other), minAnchor(other.minAnchor), maxAnchor(other.maxAnchor), pivotPoint(other.pivotPoint),
      position(other.position), size(other.size), scale(other.scale), rotationZ(other.rotationZ) {
    MarkChanged();
}

template <class T>
void RectTransform::Assign(T& field, const T& value) {
    // Writing an equal value must not bump the shared version, or every rectangle would be checked
    // again on its next read.
    if (field == value) return;
    field = value;
    MarkChanged();
}

void RectTransform::MarkChanged() { settingsVersion = ++layoutVersion; }

void RectTransform::SetAnchorMin(Vector2 v) { Assign(minAnchor, v); }
void RectTransform::SetAnchorMax(Vector2 v) { Assign(maxAnchor, v); }
void RectTransform::SetPivot(Vector2 v) { Assign(pivotPoint, v); }
void RectTransform::SetAnchoredPosition(Vector2 v) { Assign(position, Vector3(v.x, v.y, position.z)); }
void RectTransform::SetAnchoredPosition3D(Vector3 v) { Assign(position, v); }
void RectTransform::SetSizeDelta(Vector2 v) { Assign(size, v); }
void RectTransform::SetLocalScale(Vector3 v) { Assign(scale, v); }
void RectTransform::SetRotation(float degrees) { Assign(rotationZ, degrees); }

void RectTransform::SetHeight(float value) {
    float parentHeight = ParentRectOf(parentRect()).height;
    // Under a parent 600 high with anchors 0 and 1, a value of 580 stores -20; with equal anchors
    // the value itself is stored. In the first case a later change of the parent's height still
    // changes this one.
    SetSizeDelta({size.x, value - parentHeight * (maxAnchor.y - minAnchor.y)});
}

void RectTransform::SetWidth(float value) {
    float parentWidth = ParentRectOf(parentRect()).width;
    SetSizeDelta({value - parentWidth * (maxAnchor.x - minAnchor.x), size.y});
}

RectTransform* RectTransform::parentRect() const {
    // A parent without a RectTransform counts as none, so this object becomes a layout root.
    GameObject* p = gameObject() ? gameObject()->parent() : nullptr;
    return p ? p->rectTransform() : nullptr;
}

RectTransform* RectTransform::root() const {
    const RectTransform* r = this;
    while (RectTransform* p = r->parentRect()) r = p;
    return const_cast<RectTransform*>(r);
}

Rect RectTransform::ParentRectOf(const RectTransform* parent) { return parent ? parent->rect() : Rect{}; }

const RectTransform::Derived& RectTransform::Current() const {
    if (derived.checkedAt == layoutVersion) return derived;
    const RectTransform* parent = parentRect();
    // The recursion brings the ancestors up to date before this object is judged. A parent that
    // was computed again has a new stamp, which makes its children compute again when they are
    // read.
    uint64_t parentStamp = parent ? parent->Current().stamp : 0;
    if (derived.stamp == 0 || derived.settingsVersion != settingsVersion || derived.parent != parent ||
        derived.parentStamp != parentStamp)
        Compute(parent);
    // Set even when nothing was computed, so further reads in this version stop at the first test.
    derived.checkedAt = layoutVersion;
    return derived;
}

void RectTransform::Compute(const RectTransform* parent) const {
    Rect p = ParentRectOf(parent);
    float w = p.width * (maxAnchor.x - minAnchor.x) + size.x;
    float h = p.height * (maxAnchor.y - minAnchor.y) + size.y;
    Rect own{-pivotPoint.x * w, -pivotPoint.y * h, w, h};
    Vector2 local;
    if (!parent) {
        // position names the minimum corner here, so the pivot is added: 800x600 at (0, 0) with
        // pivot 0.5 gives (400, 300).
        local = {position.x + pivotPoint.x * own.width, position.y + pivotPoint.y * own.height};
    } else {
        Vector2 anchorsAtPivot{minAnchor.x + (maxAnchor.x - minAnchor.x) * pivotPoint.x,
                               minAnchor.y + (maxAnchor.y - minAnchor.y) * pivotPoint.y};
        // p.x is the parent's left edge measured from its pivot. For a parent 200 wide with pivot
        // 0.5, anchors 0 and 1 and an own pivot of 0.25 give -100 + 200 * 0.25 = -50, to which
        // position.x is added.
        local = {p.x + p.width * anchorsAtPivot.x + position.x, p.y + p.height * anchorsAtPivot.y + position.y};
    }
    derived.rect = own;
    derived.localPosition = local;
    derived.local = Matrix2D::Compose(local, rotationZ, {scale.x, scale.y});
    // Folded from this end, one ancestor at a time, as the values have always been made: the
    // parent's world matrix times this one would round differently in the last bit. The
    // ancestors' local matrices are current (the parent's values were checked first).
    derived.world = derived.local;
    for (const RectTransform* a = parent; a; a = a->parentRect()) derived.world = a->derived.local * derived.world;
    derived.rootHeight = parent ? parent->derived.rootHeight : own.height;
    derived.settingsVersion = settingsVersion;
    derived.parent = parent;
    derived.parentStamp = parent ? parent->derived.stamp : 0;
    derived.stamp = ++lastStamp;
}

Rect RectTransform::rect() const { return Current().rect; }

Vector2 RectTransform::localPosition() const { return Current().localPosition; }

Matrix2D RectTransform::localMatrix() const { return Current().local; }

Matrix2D RectTransform::worldMatrix() const { return Current().world; }

Vector3 RectTransform::position3D() const {
    Vector2 p = worldPosition();
    return {p.x, p.y, position.z};
}

Vector2 RectTransform::worldPosition() const { return worldMatrix().Apply({0, 0}); }

Vector2 RectTransform::screenPosition() const {
    const Derived& d = Current();
    Vector2 w = d.world.Apply({0, 0});
    return {w.x, d.rootHeight - w.y};
}

Vector2 RectTransform::WorldToLocal(Vector2 world) const { return worldMatrix().Inverse().Apply(world); }

void RectTransform::SetParent(RectTransform* parent, bool keepWorld) {
    // Must be read before the parent changes, while the old chain still gives it.
    Vector2 world = worldPosition();
    gameObject()->SetParent(parent ? parent->gameObject() : nullptr);
    MarkChanged();
    if (!keepWorld) return;
    // Move the pivot back to where it was: the anchored position shifts by the difference,
    // measured in the new parent's local frame.
    RectTransform* p = parentRect();
    Vector2 wanted = p ? p->worldMatrix().Inverse().Apply(world) : world;
    // localPosition() already follows the new parent here. Only the pivot is held in place; the
    // size, rotation and scale seen in the world may change.
    Vector2 delta = wanted - localPosition();
    SetAnchoredPosition(anchoredPosition() + delta);
}

void RectTransform::Describe(FieldVisitor& v) {
    // The visitor may set the fields (the scene reader does).
    auto settings = [this] { return std::tuple(minAnchor, maxAnchor, pivotPoint, position, size, scale, rotationZ); };
    // The visitor writes to the fields directly and bypasses Assign, so this comparison takes its
    // place; a visitor that only reads leaves the version alone.
    auto before = settings();
    DescribeSettings(v);
    if (settings() != before) MarkChanged();
}

void RectTransform::DescribeSettings(FieldVisitor& v) {
    v.Field("anchorMin", minAnchor);
    v.Field("anchorMax", maxAnchor);
    v.Field("pivot", pivotPoint);
    v.Field("anchoredPosition", position);
    v.Field("sizeDelta", size);
    v.Field("localScale", scale);
    v.Field("rotation", rotationZ);
}

} // namespace engine
