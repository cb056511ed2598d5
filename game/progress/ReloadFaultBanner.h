#pragma once
// The author's notice over the game while an edited story cannot be used (`relay --watch`): a
// dark band across the top of the screen with the fault, "file:line: fault". It is made in code
// under the root canvas, kept its last child so it draws over everything, and takes no presses,
// so the last good story goes on below it.
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace game {

class ReloadFaultBanner {
public:
    static constexpr const char* ObjectName = "ReloadFault";

    explicit ReloadFaultBanner(engine::GameObject* canvas);

    void Show(const std::string& fault);
    void Hide();
    bool IsShown() const;

private:
    void Make();

    engine::GameObject* canvas;
    engine::Ref<engine::GameObject> band;
    engine::Ref<engine::Text> label;
};

} // namespace game
