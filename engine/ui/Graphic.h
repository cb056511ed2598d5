#pragma once
// A visible UI element that builds a mesh of UIVertex. The mesh is rebuilt once per frame, in
// the canvas rebuild step, when it is dirty: after SetVerticesDirty(), a change of colour or of
// the graphic's own settings, a change of its rectangle or of the canvas scale, or when it is
// enabled. After OnPopulateMesh the enabled mesh effects (BaseMeshEffect) on the same object run
// in component order. The tint is a second colour that the renderer multiplies in (buttons use
// it for their pressed and disabled looks) without touching the mesh.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Bitmap.h"
#include "engine/core/Rect.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Graphic : public Behaviour {
public:
    Color color() const { return graphicColor; }
    void SetColor(Color value);
    bool raycastTarget = true;

    Color tint() const { return tintColor; }
    void SetTint(Color value) { tintColor = value; }

    void SetVerticesDirty() { isDirty = true; }
    bool IsDirty() const { return isDirty; }
    // Rebuilds the mesh if it is stale; returns whether it did. Called by the canvas step.
    bool RebuildIfNeeded(float pixelScale);
    const VertexHelper& Mesh() const { return mesh; }
    // The picture the mesh's uv0 refers to, or null for plain colour.
    virtual const Bitmap* mainTexture() const { return nullptr; }
    uint64_t RebuildCount() const { return rebuildCount; }
    float pixelScale() const { return builtPixelScale; }

    void OnEnable() override { SetVerticesDirty(); }
    void Describe(FieldVisitor& visitor) override;

protected:
    // Default: one quad over the rectangle in the graphic's colour.
    virtual void OnPopulateMesh(VertexHelper& vh);
    // Lets a subclass ask for a rebuild on its own grounds (a grown text atlas, say).
    virtual bool HasStaleContent() const { return false; }
    void AddQuad(VertexHelper& vh, Rect r, Vector2 uvMin, Vector2 uvMax, Color32 color) const;

private:
    Color graphicColor = Color::White();
    Color tintColor = Color::White();
    bool isDirty = true;
    VertexHelper mesh;
    Rect builtRect{};
    float builtPixelScale = 0;
    uint64_t checkedLayoutVersion = 0;
    uint64_t rebuildCount = 0;
};

} // namespace engine
