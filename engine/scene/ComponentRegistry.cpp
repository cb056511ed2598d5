/*
 * Holds one process-wide table from type name to component factory and fills it with the engine's
 * own types. Creation looks the name up and calls the stored factory, so a type must be registered
 * before its name is asked for.
 */
#include "engine/scene/ComponentRegistry.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
    // Built on the first call, once even if threads race to it; the map has no lock, so
    // registering must not overlap lookups on another thread.
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Register(std::string typeName, Factory factory) {
    factories[std::move(typeName)] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) const {
    auto it = factories.find(typeName);
    return it == factories.end() ? nullptr : it->second();
}

bool ComponentRegistry::Contains(std::string_view typeName) const { return factories.contains(typeName); }

std::vector<std::string> ComponentRegistry::TypeNames() const {
    std::vector<std::string> names;
    // The map is ordered by key, so the names come out sorted, whatever the order of registration.
    for (const auto& [name, factory] : factories) names.push_back(name);
    return names;
}

void RegisterEngineComponents() {
    ComponentRegistry& r = ComponentRegistry::Instance();
    r.Register<RectTransform>();
    r.Register<Canvas>();
    r.Register<CanvasGroup>();
    r.Register<Image>();
    r.Register<Text>();
    r.Register<Button>();
    r.Register<ScrollRect>();
    r.Register<RectMask>();
    r.Register<EventTrigger>();
    r.Register<AudioSource>();
}

} // namespace engine
