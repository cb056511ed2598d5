/*
 * Show fills and sizes the pill and restarts the countdown; Update then moves the opacity towards
 * shown or hidden, depending on the time left.
 */
#include "game/settings/Toast.h"

#include <algorithm>

#include "engine/ui/Text.h"
#include "game/items/Utils.h"

namespace game {

namespace {
// The pill keeps this much room round its text; it is at most MaxWidth wide, then wraps.
constexpr float Room = 40.0f;
constexpr float MaxWidth = 920.0f;
constexpr float FadeSeconds = 0.25f;

engine::Text* LabelOf(engine::CanvasGroup* toast) {
    engine::GameObject* o = toast ? toast->gameObject()->Find("Text") : nullptr;
    return o ? o->GetComponent<engine::Text>() : nullptr;
}
} // namespace

void Toast::Show(const std::string& text) {
    engine::Text* label = LabelOf(scene.Toast.Get());
    if (!label) return;
    label->SetText(text);
    engine::RectTransform* pill = scene.Toast->rectTransform();
    // The width is set before the height is asked for, because wrapping depends on it. A text 1000
    // wide would need 1080 and gets 920.
    pill->SetWidth(std::min(MaxWidth, label->preferredWidth() + 2 * Room));
    pill->SetHeight(label->preferredHeight() + 2 * Room);
    remaining = ShowSeconds;
}

void Toast::Update(float deltaTime) {
    if (!scene.Toast) return;
    remaining = std::max(0.0f, remaining - deltaTime);
    float step = deltaTime / FadeSeconds;
    // The fade goes on from its present value, so a new line does not blink.
    fade = remaining > 0 ? std::min(1.0f, fade + step) : std::max(0.0f, fade - step);
    scene.Toast->alpha = Utils::Serp2(fade);
}

std::string Toast::Text() const {
    engine::Text* label = LabelOf(scene.Toast.Get());
    // Empty as soon as the time is up, even while the pill is still fading out.
    return label && IsShown() ? label->text() : "";
}

} // namespace game
