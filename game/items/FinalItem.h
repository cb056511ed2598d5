#pragma once
// An ending: the plain ending message, or, for the four endings that own an illustrated scene,
// the happy-ending message and a button that opens the comics viewer on that set (the item is
// then 700 high). It enters with the band reveal of the choice, in half a second; its texts
// follow a change of language.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Guid.h"
#include "game/items/BaseItem.h"

namespace engine {
class Button;
class Graphic;
class Text;
} // namespace engine

namespace game {

class Gradient;

class FinalItem final : public engine::ComponentBase<FinalItem, BaseItem> {
public:
    static constexpr const char* StaticTypeName() { return "FinalItem"; }

    static const engine::Guid& win2Block1;
    static const engine::Guid& win2Block2;
    static const engine::Guid& win3Block1;
    static const engine::Guid& win3Block2;

    int ComicsIndex() const { return comicsIndex; }
    engine::Text* Label() const { return text; }
    engine::Button* ComicsButton() const { return comics; }

protected:
    void OnInitialize() override;
    void OnBeginAnimation() override;
    void OnUpdateGui() override;
    void OnUpdate() override;

private:
    void OnComicsClick();
    void ShowComicsButton();

    engine::Text* text = nullptr;
    engine::Button* comics = nullptr;
    engine::Text* comicsCaption = nullptr;
    std::string textTag, comicsTag;
    bool isGradient = false;
    std::vector<Gradient*> gradients;
    std::vector<engine::Graphic*> graphics;
    int comicsIndex = -1;
};

} // namespace game
