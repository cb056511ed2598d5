/*
 * Marks the graphic beside an effect dirty on enable and disable, so its mesh is rebuilt with or
 * without it.
 */
#include "engine/ui/BaseMeshEffect.h"

#include "engine/ui/Graphic.h"

namespace engine {

Graphic* BaseMeshEffect::graphic() const { return GetComponent<Graphic>(); }

void BaseMeshEffect::OnEnable() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void BaseMeshEffect::OnDisable() {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

} // namespace engine
