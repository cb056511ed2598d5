#pragma once
// A component that changes the mesh of the Graphic on the same object each time that mesh is
// rebuilt. Effects run in component order, only while active and enabled. Enabling or disabling
// an effect marks the graphic dirty; changing an effect's own settings does not — its owner asks
// for the rebuild (Graphic::SetVerticesDirty) when it wants the change to show.
#include "engine/core/Behaviour.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Graphic;

class BaseMeshEffect : public Behaviour {
public:
    virtual void ModifyMesh(VertexHelper& vh) = 0;
    Graphic* graphic() const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
