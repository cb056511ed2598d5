#pragma once
// A clickable control. A press and a release on it is a click (unless the pointer was dragged);
// the click runs onClick's listeners and scene bindings. It reacts only while interactable and
// while every canvas group above it is interactable. Its target graphic is tinted with the
// normal, pressed or disabled colour (multiplied in at draw time; the graphic's colour and mesh
// stay as they are).
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandler.h"

namespace engine {

class Button final : public ComponentBase<Button, Behaviour>, public PointerHandler {
public:
    static constexpr const char* StaticTypeName() { return "Button"; }

    Event onClick;
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return isInteractable; }
    void SetInteractable(bool value);
    // Interactable itself and under every canvas group above it.
    bool IsInteractable() const;

    bool Handles(PointerEventKind kind) const override {
        return kind == PointerEventKind::Down || kind == PointerEventKind::Up || kind == PointerEventKind::Click;
    }
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;
    void OnPointerClick(const PointerEventData&) override;

    void Awake() override;
    void Update() override { ApplyTint(); }
    void Describe(FieldVisitor& v) override;

private:
    void ApplyTint();
    bool isInteractable = true;
    bool isPressed = false;
};

} // namespace engine
