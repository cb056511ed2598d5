#pragma once
// Writes the engine-level state of a scene as JSON, for the scenario runner's dump and for
// tests. Every object, depth-first in tree order, with its path, activeSelf, activeInHierarchy,
// rect (local: x, y, width, height), screenPosition (of the pivot, layout units from the
// top-left, y down), alpha (the product of the canvas groups on it and above it), its component
// types, and for Text its text and colour, Image its colour and sprite, Button interactable.
// Hooks add fields to each object's entry; top-level entries (pre-serialised JSON text) sit
// beside "objects", in the order added.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/DumpFields.h"

namespace engine {

class GameObject;
class Scene;

class ObjectTreeDump {
public:
    using ObjectHook = std::function<void(const GameObject&, DumpFields&)>;

    void AddObjectHook(ObjectHook hook) { hooks.push_back(std::move(hook)); }
    // `jsonText` is JSON text; an invalid text is written as a string holding it.
    void AddEntry(std::string name, std::string jsonText) { entries.emplace_back(std::move(name), std::move(jsonText)); }

    // Indented JSON: {"objects": [...], <entries>...}.
    std::string Write(const Scene& scene) const;

private:
    std::vector<ObjectHook> hooks;
    std::vector<std::pair<std::string, std::string>> entries;
};

// The dump without hooks or extra entries.
std::string DumpObjectTree(const Scene& scene);

} // namespace engine
