/*
 * Tells the player that saving failed, in a strip along the top of the canvas. Show builds the
 * strip if there is none, remembers the failure and calls Refresh, which looks up the text and
 * fits the height. Hide clears the failure and deactivates the strip but keeps it for the next
 * Show.
 */
#include "game/progress/SaveNotice.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/settings/Language.h"

namespace game {

namespace {
constexpr float Margin = 24;        // from the screen's edges, layout units
constexpr float RightRoom = 180;    // the settings button's corner stays uncovered
constexpr float TextPadding = 28;   // inside the strip
constexpr float FontSize = 38;
constexpr engine::Color StripColour{0.55f, 0.12f, 0.10f, 0.92f};
} // namespace

// Gives the key of a localized text, not the text itself. Other, and None too, get the general
// message.
const char* SaveNotice::TermOf(SaveFailure failure) {
    switch (failure) {
    case SaveFailure::NoSpace: return "Common/id_save_failed_space";
    case SaveFailure::NoPermission: return "Common/id_save_failed_access";
    case SaveFailure::NotAFile: return "Common/id_save_failed_blocked";
    default: return "Common/id_save_failed";
    }
}

void SaveNotice::Build(engine::GameObject& canvas) {
    auto made = std::make_unique<engine::GameObject>("SaveNotice");
    auto* transform = made->AddComponent<engine::RectTransform>();
    transform->SetAnchors({0, 1}, {1, 1});
    transform->SetPivot({0.5f, 1});
    // The pivot is in the middle, so unequal margins need a shift: (24 - 180) / 2 = -78. Together
    // with a width 204 less than the canvas, this leaves 24 units free on the left and 180 on the
    // right.
    transform->SetAnchoredPosition({(Margin - RightRoom) / 2, -Margin});
    transform->SetSizeDelta({-(Margin + RightRoom), 0});
    // Seen, never in the way: touches go through to the game below.
    auto* group = made->AddComponent<engine::CanvasGroup>();
    group->blocksRaycasts = false;
    group->interactable = false;
    auto* background = made->AddComponent<engine::Image>();
    background->SetColor(StripColour);
    background->raycastTarget = false;

    auto text = std::make_unique<engine::GameObject>("Text");
    auto* textTransform = text->AddComponent<engine::RectTransform>();
    textTransform->SetAnchors({0, 0}, {1, 1});
    textTransform->SetSizeDelta({0, 0});
    label = text->AddComponent<engine::Text>();
    label->SetFontSize(FontSize);
    label->SetAlignment(engine::Text::HorizontalAlignment::Center);
    label->SetVerticalAlignment(engine::Text::VerticalAlignment::Middle);
    label->SetPadding({TextPadding, TextPadding, TextPadding, TextPadding});
    label->SetColor({1, 1, 1, 1});
    label->raycastTarget = false;
    made->AddChild(std::move(text));
    strip = engine::Ref<engine::GameObject>(canvas.AddChild(std::move(made)));
}

void SaveNotice::Show(engine::GameObject& canvas, SaveFailure failure) {
    if (!strip) Build(canvas);
    // The failure and the active state must both be set before Refresh, which does nothing unless
    // IsShown() is true.
    shownFailure = failure;
    strip->SetActive(true);
    Refresh();
}

void SaveNotice::Hide() {
    shownFailure = SaveFailure::None;
    if (strip) strip->SetActive(false);
}

// Looks the text up anew on each call, so calling it again while the strip is shown picks up a
// changed translation. When nothing is shown it does nothing.
void SaveNotice::Refresh() {
    if (!IsShown() || !label) return;
    label->SetText(Language::GetLocalization(TermOf(shownFailure)));
    // The strip is as tall as its text wrapped at the strip's width.
    auto* transform = strip->GetComponent<engine::RectTransform>();
    float height = label->preferredHeight();
    // The size is set only when the height differs; the width is the same as in Build and has to
    // be changed in both places.
    if (transform->sizeDelta().y != height) transform->SetSizeDelta({-(Margin + RightRoom), height});
}

bool SaveNotice::IsShown() const { return strip && strip->activeSelf() && shownFailure != SaveFailure::None; }

// Empty text when the notice is hidden, even though the label still holds its last message.
std::string SaveNotice::ShownText() const { return IsShown() && label ? label->text() : std::string(); }

} // namespace game
