#pragma once
// An incoming message: one label on the item's root that takes exactly the height its text
// needs, revealed by an edge that sweeps across the text from left to right while the message
// fades in over the step's animation time. The root also carries the Gradient that does the sweep.
#include <string>

#include "engine/core/Component.h"
#include "game/items/BaseItem.h"

namespace engine {
class Text;
}

namespace game {

class Gradient;

class TextItem final : public engine::ComponentBase<TextItem, BaseItem> {
public:
    static constexpr const char* StaticTypeName() { return "TextItem"; }
    // The soft edge of the sweep, as a part of the text's width (25/512).
    static constexpr float EdgeWidth = 0.048828125f;

    const std::string& TextTag() const { return textTag; }
    engine::Text* Label() const { return text; }

protected:
    void OnInitialize() override;
    void OnBeginAnimation() override;
    void OnUpdateGui() override;
    void OnUpdate() override;

private:
    engine::Text* text = nullptr;
    std::string textTag;
    Gradient* g = nullptr;
};

} // namespace game
