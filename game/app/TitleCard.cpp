#include "game/app/TitleCard.h"

#include <string>

#include "engine/render/PictureCache.h"
#include "game/settings/Language.h"

namespace game {

void TitleCard::Update() {
    Show(line1.Get(), "Common/id_title_picture1");
    Show(line2.Get(), "Common/id_title_picture2");
}

// A language without a picture of its own keeps the picture the scene gives.
void TitleCard::Show(engine::Image* image, const char* term) {
    if (!image) return;
    std::string picture = Language::GetLocalization(term);
    if (picture.empty() || picture == image->sprite()) return;
    engine::PictureCache::Instance().Request(picture);
    image->SetSprite(picture);
}

} // namespace game
