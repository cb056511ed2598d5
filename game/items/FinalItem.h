#pragma once
// An ending: the ending's own title (the term "Ending/<block GUID>", else the generic "The end"),
// the plain ending message, or, for the four endings that own an illustrated scene, the
// happy-ending message and a button that opens the comics viewer on that set (the item is then
// ComicHeight high), and how many of the story's endings the player has found ("Endings found:
// 5 of 14"). It enters with the band reveal of the choice, in half a second; its texts follow a
// change of language.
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

    static constexpr float ComicHeight = 800.0f;
    // The term of an ending's own title.
    static std::string TitleTerm(const engine::Guid& block);

    int ComicsIndex() const { return comicsIndex; }
    engine::Text* Title() const { return title; }
    engine::Text* Count() const { return count; }
    // Grows the title's and the message's places to their texts, the card with them.
    void FitToTexts();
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
    void ShowCount();

    engine::Text* text = nullptr;
    engine::Text* title = nullptr;
    engine::Text* count = nullptr;
    std::string titleTag;
    bool baseTaken = false;
    float baseHeight = 0, titlePlace = 0, textPlace = 0, textY = 0, countY = 0;
    engine::Button* comics = nullptr;
    engine::Text* comicsCaption = nullptr;
    std::string textTag, comicsTag;
    bool isGradient = false;
    std::vector<Gradient*> gradients;
    std::vector<engine::Graphic*> graphics;
    int comicsIndex = -1;
};

} // namespace game
