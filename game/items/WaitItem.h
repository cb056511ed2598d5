#pragma once
// The notice that the other side is away for a while: the text of the step on the child "Text",
// revealed from the middle outwards in half a second. It never holds the story (the next step's
// delay decides when it comes). Its pill is at least the template's and grows with its text, so
// a notice of two lines (or at a larger text size) keeps room above and below; the item with it.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/items/BaseItem.h"

namespace engine {
class Graphic;
class RectTransform;
class Text;
} // namespace engine

namespace game {

class Gradient;

class WaitItem final : public engine::ComponentBase<WaitItem, BaseItem> {
public:
    static constexpr const char* StaticTypeName() { return "WaitItem"; }

    const std::string& TextTag() const { return textTag; }
    engine::Text* Label() const { return text; }
    bool IsRevealing() const { return isGradient; }
    // The room kept between the notice's text and its pill's edge, above and below.
    static constexpr float TextRoom = 22.0f;
    // Sizes the pill and the item to the notice's text as it stands now.
    void FitToText();
    engine::RectTransform* Pill() const { return pill; }

protected:
    void OnInitialize() override;
    void OnBeginAnimation() override;
    void OnUpdateGui() override;
    void OnUpdate() override;

private:
    void UpdateText();

    bool isGradient = false;
    std::vector<Gradient*> gradients;
    std::vector<engine::Graphic*> graphics;
    engine::Text* text = nullptr;
    engine::RectTransform* pill = nullptr;
    float pillHeight = 92, itemHeight = 150;
    std::string textTag;
};

} // namespace game
