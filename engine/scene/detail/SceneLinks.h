#pragma once
// The references and event targets of a scene file, noted while objects are built and bound
// once every object exists, so that a path may point forward. A link written inside a template
// is repeated for each copy, with the copy's object map: after the path is found, the maps are
// applied in order, so a target inside the template becomes the matching object of the copy.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"

namespace engine::detail {

using ObjectMap = std::unordered_map<const GameObject*, GameObject*>;
using ComponentMap = std::unordered_map<const Component*, Component*>;

class SceneLinks {
public:
    struct Target {
        std::string Path;
        std::string Pointer; // where the path was written
    };

    // Replaces what the file said earlier about this reference (a template's value, say).
    void SetReference(Component* owner, const std::string& field, Target target);
    void ClearReference(Component* owner, const std::string& field);
    // One target per binding, in the order of the event's bindings.
    void SetEventTargets(Component* owner, const std::string& field, std::vector<Target> targets);
    // Repeats the links of the copied components for their copies.
    void CopyLinks(const ComponentMap& components, std::shared_ptr<const ObjectMap> objects);

    // Binds every link; throws a SceneFault for the first one that cannot be bound.
    void Resolve(const std::function<GameObject*(std::string_view)>& findPath) const;

private:
    struct Link {
        Component* Owner = nullptr;
        std::string Field;
        int BindingIndex = -1; // -1: a reference; otherwise the event binding's index
        Target Where;
        std::vector<std::shared_ptr<const ObjectMap>> Remaps;
    };
    void Remove(Component* owner, const std::string& field);
    void Bind(const Link& link, GameObject* object) const;

    std::vector<Link> links;
};

} // namespace engine::detail
