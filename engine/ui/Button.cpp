/*
 * Turns pointer events and interactability into a tint and a click event. State changes end in
 * ApplyTint, which works the colour out afresh, and Update calls it too, so a canvas group changed
 * higher up shows without telling the button.
 */
#include "engine/ui/Button.h"

#include "engine/ui/CanvasGroup.h"

namespace engine {

void Button::SetInteractable(bool value) {
    if (isInteractable == value) return;
    isInteractable = value;
    ApplyTint();
}

bool Button::IsInteractable() const {
    return isInteractable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

void Button::Awake() {
    // A target that is already set is kept; otherwise the graphic on the same object is used.
    if (!targetGraphic) targetGraphic.Set(GetComponent<Graphic>());
    ApplyTint();
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    isPressed = true;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
    // Cleared without asking IsInteractable, so a button disabled while held does not stay
    // pressed.
    isPressed = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    onClick.Invoke();
}

void Button::ApplyTint() {
    if (!targetGraphic) return;
    Color c = !IsInteractable() ? disabledColor : (isPressed ? pressedColor : normalColor);
    targetGraphic->SetTint(c);
}

void Button::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("interactable", isInteractable);
    v.Reference("targetGraphic", targetGraphic);
    v.Field("normalColor", normalColor);
    v.Field("pressedColor", pressedColor);
    v.Field("disabledColor", disabledColor);
    v.EventField("onClick", onClick);
}

} // namespace engine
