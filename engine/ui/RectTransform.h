#pragma once
// The layout rectangle of a UI object. Its rectangle follows from the parent's: the anchors pick a region of the parent's rectangle, sizeDelta grows it, the pivot is
// the point that anchoredPosition places relative to the anchors' reference point. Local
// coordinates have their origin at the pivot, y up. World coordinates are the root canvas's
// layout units, origin at its bottom-left, y up; screen coordinates are the same units from
// the top-left, y down. A root rectangle (no parent RectTransform) has its size from sizeDelta
// and its minimum corner at anchoredPosition.
//
// What follows from the ancestors (the rectangle, the local position, the world matrix and the
// root's height) is kept from one read to the next. Every change of any RectTransform's
// settings or parent bumps LayoutVersion; a read in an unchanged layout takes the kept values
// at once, and the first read after a change checks the parent first (once per version) and
// computes again only where this object's settings or its parent's values have changed; that
// computation folds the ancestors' kept local matrices into the world matrix, so the values are
// to the bit what a walk of the whole chain gives.
#include "engine/core/Component.h"
#include "engine/core/Matrix2D.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector3.h"

namespace engine {

class RectTransform final : public ComponentBase<RectTransform> {
public:
    static constexpr const char* StaticTypeName() { return "RectTransform"; }
    RectTransform* AsRectTransform() override { return this; }

    RectTransform() = default;
    // A copy has the settings; what it derives from them is worked out again under its parent.
    RectTransform(const RectTransform& other);

    Vector2 anchorMin() const { return minAnchor; }
    Vector2 anchorMax() const { return maxAnchor; }
    Vector2 pivot() const { return pivotPoint; }
    Vector3 anchoredPosition3D() const { return position; }
    Vector2 anchoredPosition() const { return position.XY(); }
    Vector2 sizeDelta() const { return size; }
    Vector3 localScale() const { return scale; }
    float rotation() const { return rotationZ; } // degrees about z, counter-clockwise

    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max) { SetAnchorMin(min); SetAnchorMax(max); }
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetAnchoredPosition3D(Vector3 v);
    void SetSizeDelta(Vector2 v);
    void SetLocalScale(Vector3 v);
    void SetRotation(float degrees);
    // Sets sizeDelta so that the rectangle's height (or width) becomes `value`.
    void SetHeight(float value);
    void SetWidth(float value);

    // The rectangle in local coordinates: (-pivot.x * width, -pivot.y * height, width, height).
    Rect rect() const;
    // The pivot's position in the parent's local coordinates.
    Vector2 localPosition() const;
    Matrix2D localMatrix() const;
    Matrix2D worldMatrix() const;
    // The pivot in world coordinates (x, y and the anchored z).
    Vector3 position3D() const;
    Vector2 worldPosition() const;
    // The pivot in screen coordinates (top-left origin, y down).
    Vector2 screenPosition() const;
    Vector2 WorldToLocal(Vector2 world) const;

    // Moves the object under `parent`. With keepWorld the pivot stays where it is on screen.
    void SetParent(RectTransform* parent, bool keepWorld);
    RectTransform* parentRect() const;
    RectTransform* root() const;

    void Describe(FieldVisitor& visitor) override;
    // Bumped by every change; graphics compare it to know when their mesh is stale.
    static uint64_t LayoutVersion() { return layoutVersion; }
    void OnParentChanged() override { MarkChanged(); }

private:
    // Values derived from the settings and the ancestors, and what they were derived from.
    struct Derived {
        uint64_t checkedAt = 0;   // the LayoutVersion in which they were last confirmed
        uint64_t stamp = 0;       // names this computation; 0 before the first
        uint64_t settingsVersion = 0;
        const RectTransform* parent = nullptr;
        uint64_t parentStamp = 0;
        Rect rect;
        Vector2 localPosition;
        Matrix2D local;
        Matrix2D world;
        float rootHeight = 0;
    };

    static inline uint64_t layoutVersion = 1;
    static inline uint64_t lastStamp = 0;
    static Rect ParentRectOf(const RectTransform* parent);
    template <class T>
    void Assign(T& field, const T& value);
    void MarkChanged();
    const Derived& Current() const;
    void Compute(const RectTransform* parent) const;
    void DescribeSettings(FieldVisitor& visitor);

    uint64_t settingsVersion = 0; // the LayoutVersion of this object's last change
    mutable Derived derived;

    Vector2 minAnchor{0.5f, 0.5f};
    Vector2 maxAnchor{0.5f, 0.5f};
    Vector2 pivotPoint{0.5f, 0.5f};
    Vector3 position{};
    Vector2 size{100, 100};
    Vector3 scale{1, 1, 1};
    float rotationZ = 0;
};

} // namespace engine
