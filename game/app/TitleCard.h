#pragma once
// The title's two pictures in the player's language: the term table names each language's
// picture (Common/id_title_picture1, Common/id_title_picture2), so the title reads "COLD LAKE" in
// English and "ХОЛОДНОЕ ОЗЕРО" in Russian. The picture of a new language is asked for ahead, off
// the frame, as soon as the language is known, well before the title fades in.
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace game {

class TitleCard {
public:
    TitleCard(engine::Ref<engine::Image>& line1, engine::Ref<engine::Image>& line2) : line1(line1), line2(line2) {}
    // Once a frame: follows the current language.
    void Update();

private:
    static void Show(engine::Image* image, const char* term);

    engine::Ref<engine::Image>& line1;
    engine::Ref<engine::Image>& line2;
};

} // namespace game
