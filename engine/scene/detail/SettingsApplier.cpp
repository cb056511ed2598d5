/*
 * Moves values from a component's JSON settings into its fields. Each visitor method records its
 * name in known and asks Take for the value; an absent key leaves the field, event or link as it
 * was. References and event targets are handed to the links with the JSON pointer where they
 * stood. Finish must run after the component has described its fields, as it judges keys by what
 * the earlier calls took.
 */
#include "engine/scene/detail/SettingsApplier.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/detail/SceneFault.h"

namespace engine::detail {

SettingsApplier::SettingsApplier(const Json& settings, std::string pointer, Component& component, SceneLinks& links)
    : settings(settings), pointer(std::move(pointer)), component(component), links(links) {}

// The result points into settings, which is held by reference and must outlive this object's use.
const Json* SettingsApplier::Take(const char* name) {
    auto it = settings.find(name);
    if (it == settings.end()) return nullptr;
    taken.insert(name);
    return &*it;
}

void SettingsApplier::Reference(const char* name, RefBase& ref) {
    known.insert(name);
    const Json* j = Take(name);
    if (!j) return;
    std::string where = ChildPointer(pointer, name);
    // Null also drops a link noted earlier for this field, which would otherwise still be bound
    // later.
    if (j->is_null()) {
        ref.Bind(nullptr);
        links.ClearReference(&component, name);
    } else if (j->is_string()) {
        links.SetReference(&component, name, {j->get<std::string>(), where});
    } else {
        Fail(where, "expected a path string or null, got " + DescribeJson(*j));
    }
}

void SettingsApplier::EventField(const char* name, Event& event) {
    known.insert(name);
    const Json* j = Take(name);
    if (!j) return;
    std::string where = ChildPointer(pointer, name);
    RequireArray(*j, where);
    std::vector<EventBinding> bindings;
    std::vector<SceneLinks::Target> targets;
    for (size_t i = 0; i < j->size(); ++i) {
        const Json& entry = (*j)[i];
        std::string entryPointer = ChildPointer(where, i);
        RequireObjectWithKeys(entry, entryPointer, {"target", "component", "method"});
        for (const char* key : {"target", "component", "method"})
            if (!entry.contains(key)) Fail(entryPointer, std::string("an event binding needs \"") + key + "\"");
        EventBinding binding;
        std::string path;
        ReadValue(entry["target"], ChildPointer(entryPointer, "target"), path);
        ReadValue(entry["component"], ChildPointer(entryPointer, "component"), binding.Component);
        ReadValue(entry["method"], ChildPointer(entryPointer, "method"), binding.Method);
        bindings.push_back(std::move(binding));
        targets.push_back({std::move(path), entryPointer});
    }
    // Replaced only once all entries are read, so a fault leaves the event as it was; target i
    // belongs to binding i.
    event.Bindings = std::move(bindings);
    links.SetEventTargets(&component, name, std::move(targets));
}

void SettingsApplier::Finish() const {
    for (const auto& [key, value] : settings.items()) {
        // The "type" key passes whether or not a field took it.
        if (key == "type" || taken.contains(key)) continue;
        std::string list;
        for (const auto& name : known) list += (list.empty() ? "" : ", ") + name;
        Fail(ChildPointer(pointer, key), "unknown setting \"" + key + "\" for " + component.TypeName() +
                                             " (known: " + (list.empty() ? "none" : list) + ")");
    }
}

} // namespace engine::detail
