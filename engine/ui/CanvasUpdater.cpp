/*
 * Rebuilds stale meshes from a cached flat list of graphics, so an unchanged tree is not walked
 * each frame. The list is shared by all calls and holds for one scene and one tree version; a
 * change that does not move Scene::TreeVersion is not seen here. Each graphic then decides for
 * itself whether to rebuild.
 */
#include "engine/ui/CanvasUpdater.h"

#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {
struct Gathered {
    Graphic* Item;
    const Canvas* RootCanvas; // or null
};

// The enabled graphics of the active tree, walked again only when the tree has changed.
struct GraphicList {
    const Scene* From = nullptr;
    uint64_t Version = 0;
    std::vector<Gathered> Graphics;
};

void GatherTree(GameObject* object, const Canvas* canvas, std::vector<Gathered>& out) {
    // Returning here drops the whole subtree, so children need no check of their ancestors.
    if (!object->activeSelf() || object->IsDestroyPending()) return;
    for (void* found : object->ComponentsOfType<Graphic>())
        if (auto* g = static_cast<Graphic*>(found); g->enabled()) out.push_back({g, canvas});
    for (auto& child : object->Children()) GatherTree(child.get(), canvas, out);
}

const std::vector<Gathered>& GraphicsOf(const Scene& scene) {
    static GraphicList list;
    if (list.From != &scene || list.Version != Scene::TreeVersion()) {
        list.From = &scene;
        list.Version = Scene::TreeVersion();
        list.Graphics.clear();
        // Only a root object's canvas is looked up, and the whole tree below inherits it.
        for (auto& r : scene.Roots()) GatherTree(r.get(), r->GetComponent<Canvas>(), list.Graphics);
    }
    return list.Graphics;
}
} // namespace

size_t CanvasUpdater::RebuildGraphics(Scene& scene) {
    size_t rebuilt = 0;
    for (const Gathered& entry : GraphicsOf(scene))
        if (entry.Item->RebuildIfNeeded(entry.RootCanvas ? entry.RootCanvas->scaleFactor() : 1)) ++rebuilt;
    return rebuilt;
}

} // namespace engine
