#pragma once
// The endings the player has found, opened from the settings panel's row "Endings: 2 of
// 14": the found endings' titles in the order found, and a button for each comic a found ending
// unlocked (set 2, the light; set 3, the search), which plays it again. The panel lies over the
// settings panel; it is open exactly while it blocks input, its opacity follows.
#include <functional>
#include <map>

#include "engine/core/Guid.h"
#include "game/app/GameScene.h"
#include "game/story/Block.h"

namespace game {

class EndingsFound;

class EndingsPanel {
public:
    struct Signals {
        std::function<void()> ButtonSound;
        std::function<void(int comicsIndex)> OpenComics;
    };

    EndingsPanel(GameScene& scene, const EndingsFound& endings, const std::map<engine::Guid, Block>& blocks,
                 Signals signals);
    void Wire();
    // The fade, the settings row's count and, while open, the list; once a frame.
    void Update();
    void Open();
    void Close();
    bool IsOpen() const;
    // A comic set (2 or 3) that an ending found has unlocked.
    bool IsUnlocked(int comicsIndex) const;

private:
    void ShowList();
    void ShowComicsButton(engine::Button* button, int comicsIndex);

    GameScene& scene;
    const EndingsFound& endings;
    const std::map<engine::Guid, Block>& blocks;
    Signals signals;
    float ticks = 0;
};

} // namespace game
