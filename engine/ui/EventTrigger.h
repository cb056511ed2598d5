#pragma once
// Pointer press and release on this object, bound in the scene file to named handlers
// ("pointerDown": [{"target": PATH, "component": TYPE, "method": NAME}], likewise "pointerUp").
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class EventTrigger final : public ComponentBase<EventTrigger, Behaviour>, public PointerHandler {
public:
    static constexpr const char* StaticTypeName() { return "EventTrigger"; }

    Event pointerDown;
    Event pointerUp;

    bool Handles(PointerEventKind kind) const override {
        return kind == PointerEventKind::Down || kind == PointerEventKind::Up;
    }
    void OnPointerDown(const PointerEventData&) override { pointerDown.Invoke(); }
    void OnPointerUp(const PointerEventData&) override { pointerUp.Invoke(); }

    void Describe(FieldVisitor& v) override {
        Behaviour::Describe(v);
        v.EventField("pointerDown", pointerDown);
        v.EventField("pointerUp", pointerUp);
    }
};

} // namespace engine
