#include "engine/ui/CanvasUpdater.h"

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
void RebuildTree(GameObject* object, float scale, size_t& rebuilt) {
    if (!object->activeSelf() || object->IsDestroyPending()) return;
    for (void* found : object->ComponentsOfType<Graphic>())
        if (auto* g = static_cast<Graphic*>(found); g->enabled() && g->RebuildIfNeeded(scale)) ++rebuilt;
    for (auto& child : object->Children()) RebuildTree(child.get(), scale, rebuilt);
}
} // namespace

size_t CanvasUpdater::RebuildGraphics(Scene& scene) {
    size_t rebuilt = 0;
    for (auto& r : scene.Roots()) {
        auto* canvas = r->GetComponent<Canvas>();
        RebuildTree(r.get(), canvas ? canvas->scaleFactor() : 1, rebuilt);
    }
    return rebuilt;
}

} // namespace engine
