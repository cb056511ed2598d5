/*
 * Shows a fault text in a band along the top of the canvas. The objects are made by the first Show
 * that finds no band and are then reused: Show puts the band last, activates it, sets the text and
 * fits the height, and Hide only deactivates it.
 */
#include "game/progress/ReloadFaultBanner.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

namespace {
constexpr float FontSize = 34;
constexpr float Margin = 24;
} // namespace

ReloadFaultBanner::ReloadFaultBanner(engine::GameObject* canvas) : canvas(canvas) {}

void ReloadFaultBanner::Make() {
    auto object = std::make_unique<engine::GameObject>(ObjectName);
    auto* rect = object->AddComponent<engine::RectTransform>();
    // Anchored to both top corners with the pivot on the top edge, the band is as wide as the
    // canvas and grows downwards. Its height stays 0 until Show sets it.
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    rect->SetSizeDelta({0, 0});
    auto* background = object->AddComponent<engine::Image>();
    background->SetColor({0.35f, 0.02f, 0.02f, 0.9f});
    background->raycastTarget = false;

    auto text = std::make_unique<engine::GameObject>("Text");
    auto* textRect = text->AddComponent<engine::RectTransform>();
    textRect->SetAnchors({0, 0}, {1, 1});
    textRect->SetSizeDelta({0, 0});
    auto* words = text->AddComponent<engine::Text>();
    words->SetPadding({Margin, Margin, Margin, Margin});
    words->SetFontSize(FontSize);
    words->SetColor({1, 1, 1, 1});
    words->raycastTarget = false;
    object->AddChild(std::move(text));

    // Moving the unique_ptrs hands over ownership without moving the objects, so words still
    // points at the label.
    band = engine::Ref<engine::GameObject>(canvas->AddChild(std::move(object)));
    label = engine::Ref<engine::Text>(words);
}

void ReloadFaultBanner::Show(const std::string& fault) {
    if (!canvas) return;
    if (!band) Make();
    band->SetParent(canvas); // last again: objects made since would draw over it
    band->SetActive(true);
    label->SetText(fault);
    // Must follow SetText, since the height is measured from the new text.
    band->rectTransform()->SetHeight(label->preferredHeight());
}

void ReloadFaultBanner::Hide() {
    if (band) band->SetActive(false);
}

// Looks at the whole hierarchy, so it is also false while the canvas above the band is inactive.
bool ReloadFaultBanner::IsShown() const { return band && band->activeInHierarchy(); }

} // namespace game
