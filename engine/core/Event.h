#pragma once
// A parameterless event such as a button's click. Listeners added from code run first, in the
// order added; then the bindings set in the scene file, each naming a handler of a component on
// a scene object. Copying an event (Instantiate) copies the scene bindings, never the listeners:
// a listener usually captures the object that added it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

struct EventBinding {
    Ref<GameObject> Target;
    std::string Component; // type name of the component on Target
    std::string Method;    // name of its handler
};

class Event {
public:
    Event() = default;
    Event(const Event& other) : Bindings(other.Bindings) {}
    Event& operator=(const Event& other) {
        Bindings = other.Bindings;
        listeners.clear();
        return *this;
    }

    void AddListener(std::function<void()> listener) { listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners.clear(); }
    size_t ListenerCount() const { return listeners.size(); }
    void Invoke();

    std::vector<EventBinding> Bindings;

private:
    std::vector<std::function<void()>> listeners;
};

// Calls the handler `method` of the component named `component` on `target`. Returns false when
// there is no such component or handler (a bad binding is reported when the scene is read).
bool InvokeHandler(GameObject* target, const std::string& component, const std::string& method);
bool HasHandler(GameObject* target, const std::string& component, const std::string& method);

} // namespace engine
