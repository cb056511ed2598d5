#pragma once
// Applies the settings of one component entry of a scene file through the component's
// Describe(): each described name present in the entry is read into the field; references and
// event targets are noted in the links, to be bound once every object exists. Keys that the
// component does not describe are a fault (Finish() checks).
#include <set>
#include <string>

#include "engine/core/FieldVisitor.h"
#include "engine/scene/detail/JsonValues.h"
#include "engine/scene/detail/SceneLinks.h"

namespace engine::detail {

class SettingsApplier final : public FieldVisitor {
public:
    SettingsApplier(const Json& settings, std::string pointer, Component& component, SceneLinks& links);

    void Field(const char* name, bool& value) override { Read(name, value); }
    void Field(const char* name, int& value) override { Read(name, value); }
    void Field(const char* name, float& value) override { Read(name, value); }
    void Field(const char* name, std::string& value) override { Read(name, value); }
    void Field(const char* name, Vector2& value) override { Read(name, value); }
    void Field(const char* name, Vector3& value) override { Read(name, value); }
    void Field(const char* name, Vector4& value) override { Read(name, value); }
    void Field(const char* name, Color& value) override { Read(name, value); }
    void Field(const char* name, ColorGradient& value) override { Read(name, value); }
    void Reference(const char* name, RefBase& ref) override;
    void EventField(const char* name, Event& event) override;

    // Fails on the first key that no field took.
    void Finish() const;

private:
    template <class T>
    void Read(const char* name, T& value) {
        known.insert(name);
        if (const Json* j = Take(name)) ReadValue(*j, ChildPointer(pointer, name), value);
    }
    const Json* Take(const char* name);

    const Json& settings;
    std::string pointer;
    Component& component;
    SceneLinks& links;
    std::set<std::string> known;
    std::set<std::string> taken;
};

} // namespace engine::detail
