/*
 * Holds the links between components and objects as paths until the tree is built, then binds
 * them. Setters queue or replace entries in one shared list, CopyLinks repeats entries for
 * template copies, and Resolve turns each path into an object. The binding itself goes through the
 * owner's Describe, with a LinkBinder picking out the one field meant.
 */
#include "engine/scene/detail/SceneLinks.h"

#include <algorithm>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/detail/SceneFault.h"

namespace engine::detail {

namespace {
// Finds one field of a component by name and binds it to an object.
class LinkBinder final : public FieldVisitor {
public:
    // Keeps a reference to the field name, which must outlive the binder; the object must not be
    // null.
    LinkBinder(const std::string& field, int bindingIndex, GameObject* object)
        : field(field), bindingIndex(bindingIndex), object(object) {}

    void Reference(const char* name, RefBase& ref) override {
        // A negative index marks a plain reference; 0 and up select one binding of an event.
        if (bindingIndex >= 0 || field != name) return;
        found = true;
        if (!ref.Bind(object)) fault = "object \"" + object->Path() + "\" has no " + ref.TargetTypeName();
    }

    void EventField(const char* name, Event& event) override {
        if (bindingIndex < 0 || field != name || static_cast<size_t>(bindingIndex) >= event.Bindings.size()) return;
        found = true;
        EventBinding& binding = event.Bindings[static_cast<size_t>(bindingIndex)];
        binding.Target.Bind(object);
        // The component is tested before its handler so that the message names the part that is
        // missing.
        if (!object->GetComponentByTypeName(binding.Component))
            fault = "object \"" + object->Path() + "\" has no component " + binding.Component;
        else if (!HasHandler(object, binding.Component, binding.Method))
            fault = binding.Component + " on \"" + object->Path() + "\" has no handler " + binding.Method;
    }

    bool found = false;
    std::string fault;

private:
    const std::string& field;
    int bindingIndex;
    GameObject* object;
};
} // namespace

// Drops every binding of an event field at once, so new settings on a template copy replace the
// links it inherited.
void SceneLinks::Remove(Component* owner, const std::string& field) {
    std::erase_if(links, [&](const Link& l) { return l.Owner == owner && l.Field == field; });
}

void SceneLinks::SetReference(Component* owner, const std::string& field, Target target) {
    Remove(owner, field);
    links.push_back({owner, field, -1, std::move(target), {}});
}

void SceneLinks::ClearReference(Component* owner, const std::string& field) { Remove(owner, field); }

void SceneLinks::SetEventTargets(Component* owner, const std::string& field, std::vector<Target> targets) {
    Remove(owner, field);
    // The position ties each target to the event binding of the same index.
    for (size_t i = 0; i < targets.size(); ++i)
        links.push_back({owner, field, static_cast<int>(i), std::move(targets[i]), {}});
}

void SceneLinks::CopyLinks(const ComponentMap& components, std::shared_ptr<const ObjectMap> objects) {
    // Fixed before the loop, because the copies are appended to the same list and must not be
    // copied again.
    size_t count = links.size();
    for (size_t i = 0; i < count; ++i) {
        auto it = components.find(links[i].Owner);
        if (it == components.end()) continue;
        Link copy = links[i];
        copy.Owner = it->second;
        copy.Remaps.push_back(objects);
        links.push_back(std::move(copy));
    }
}

void SceneLinks::Resolve(const std::function<GameObject*(std::string_view)>& findPath) const {
    for (const Link& link : links) {
        GameObject* object = findPath(link.Where.Path);
        if (!object) Fail(link.Where.Pointer, "no object at path \"" + link.Where.Path + "\"");
        // Maps apply in copying order: if A was copied to B and B to C, a link to A held in C goes
        // from A to B, then to C. Objects outside the copied tree are in no map and stay as found.
        for (const auto& map : link.Remaps)
            if (auto it = map->find(object); it != map->end()) object = it->second;
        Bind(link, object);
    }
}

void SceneLinks::Bind(const Link& link, GameObject* object) const {
    LinkBinder binder(link.Field, link.BindingIndex, object);
    link.Owner->Describe(binder);
    if (!binder.fault.empty()) Fail(link.Where.Pointer, binder.fault);
}

} // namespace engine::detail
