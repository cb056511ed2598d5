#pragma once
// The notice that the other side is away for a while: the text of the step on the child "Text",
// revealed from the middle outwards in half a second. It never holds the story (the next step's
// delay decides when it comes) and its height is the template's.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/items/BaseItem.h"

namespace engine {
class Graphic;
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
    std::string textTag;
};

} // namespace game
