#pragma once
// Components that take pointer input derive from this as well as from their component base.
// The router sends each event to the nearest object, from the one hit upward, whose components
// handle that kind of event; Handles() says which kinds a component takes.
#include "engine/ui/PointerEventData.h"

namespace engine {

enum class PointerEventKind { Down, Up, Click, Drag, Scroll };

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool Handles(PointerEventKind kind) const = 0;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
    virtual void OnScroll(const PointerEventData&) {}
};

} // namespace engine
