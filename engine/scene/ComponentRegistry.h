#pragma once
// Maps a component type name, as scene files write it ("Image", "ScrollRect"), to a factory of a
// default-constructed component. One process-wide instance; the engine's own types are added by
// RegisterEngineComponents() and the game adds its own the same way at start-up, before any
// scene is read. Registering a name again replaces its factory.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static ComponentRegistry& Instance();

    template <class T>
    void Register() {
        Register(T::StaticTypeName(), [] { return std::make_unique<T>(); });
    }
    void Register(std::string typeName, Factory factory);

    // A new component of that type, or null when the name is unknown.
    std::unique_ptr<Component> Create(std::string_view typeName) const;
    bool Contains(std::string_view typeName) const;
    std::vector<std::string> TypeNames() const;

private:
    std::map<std::string, Factory, std::less<>> factories;
};

// Registers RectTransform, Canvas, CanvasGroup, Image, Text, Button, ScrollRect, RectMask,
// EventTrigger and AudioSource with the process-wide registry.
void RegisterEngineComponents();

} // namespace engine
