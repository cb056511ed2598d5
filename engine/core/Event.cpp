/*
 * Runs an event's listeners and then its scene bindings, finding each bound handler by name at the
 * moment of the call. The lookup goes from object to component to Describe, where a visitor picks
 * out the method, so no table of handlers is kept.
 */
#include "engine/core/Event.h"

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

namespace engine {

namespace {
class MethodFinder final : public FieldVisitor {
public:
    explicit MethodFinder(const std::string& name) : name(name) {}
    void Method(const char* methodName, const std::function<void()>& call) override {
        // The first method of that name wins; it is copied because the visitor is only lent a
        // reference.
        if (!found && name == methodName) found = call;
    }
    std::function<void()> found;

private:
    const std::string& name;
};

std::function<void()> FindHandler(GameObject* target, const std::string& component, const std::string& method) {
    if (!target) return {};
    Component* c = target->GetComponentByTypeName(component);
    if (!c) return {};
    MethodFinder finder(method);
    c->Describe(finder);
    return finder.found;
}
} // namespace

void Event::Invoke() {
    // Copies, so that a listener may add or remove listeners without disturbing this call.
    auto current = listeners;
    for (auto& listener : current) listener();
    auto bindings = Bindings;
    // The result is dropped: a binding whose component or handler is absent is skipped and the
    // rest still run.
    for (auto& b : bindings) InvokeHandler(b.Target.Get(), b.Component, b.Method);
}

bool InvokeHandler(GameObject* target, const std::string& component, const std::string& method) {
    auto handler = FindHandler(target, component, method);
    if (!handler) return false;
    handler();
    return true;
}

bool HasHandler(GameObject* target, const std::string& component, const std::string& method) {
    return static_cast<bool>(FindHandler(target, component, method));
}

} // namespace engine
