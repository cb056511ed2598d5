#pragma once
// The small notice that tells the player their progress is not being kept: a strip at the top
// of the screen, in the current language, that takes no touches, so play goes on under it. The
// game shows it when a save fails, with the reason in the player's terms, and hides it when a
// save succeeds. Its objects are made under the root canvas the first time it is shown.
#include <string>

#include "engine/core/Ref.h"
#include "game/progress/SaveFile.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace game {

class SaveNotice {
public:
    // The term that explains a failure to the player ("Common/id_save_failed_space", ...).
    static const char* TermOf(SaveFailure failure);

    void Show(engine::GameObject& canvas, SaveFailure failure);
    void Hide();
    // Keeps the shown text in the current language; called every frame.
    void Refresh();

    bool IsShown() const;
    // The text on screen, empty when hidden.
    std::string ShownText() const;

private:
    void Build(engine::GameObject& canvas);

    engine::Ref<engine::GameObject> strip;
    engine::Text* label = nullptr;
    SaveFailure shownFailure = SaveFailure::None;
};

} // namespace game
