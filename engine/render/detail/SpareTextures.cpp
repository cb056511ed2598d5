/*
 * Holds unused SDL textures for reuse by exact size. The list owns what it holds: Keep takes a
 * texture over, Take hands it back to the caller, and eviction, DropIdle and Clear destroy it.
 */
#include "engine/render/detail/SpareTextures.h"

#include <algorithm>

namespace engine::detail {

SDL_Texture* SpareTextures::Take(int w, int h) {
    auto found = std::find_if(kept.begin(), kept.end(), [&](const Spare& s) { return s.W == w && s.H == h; });
    if (found == kept.end()) return nullptr;
    SDL_Texture* texture = found->Texture;
    kept.erase(found);
    return texture;
}

bool SpareTextures::Has(int w, int h) const {
    return std::any_of(kept.begin(), kept.end(), [&](const Spare& s) { return s.W == w && s.H == h; });
}

void SpareTextures::Keep(SDL_Texture* texture, int w, int h, uint64_t frame, bool reserved) {
    if (!texture) return;
    kept.push_back({texture, w, h, frame, reserved});
    if (kept.size() > MaxKept) {
        SDL_DestroyTexture(kept.front().Texture);
        kept.erase(kept.begin());
    }
}

void SpareTextures::DropIdle(uint64_t frame, uint64_t idleFrames) {
    // The difference is unsigned, so `frame` must not be behind the frame stored. With idleFrames
    // 60, a texture kept at frame 100 stays at 160 and can go at 161.
    auto idle = std::find_if(kept.begin(), kept.end(), [&](const Spare& s) { return !s.Reserved && frame - s.Frame > idleFrames; });
    if (idle == kept.end()) return;
    SDL_DestroyTexture(idle->Texture);
    kept.erase(idle);
}

void SpareTextures::Clear() {
    for (const Spare& s : kept) SDL_DestroyTexture(s.Texture);
    kept.clear();
}

} // namespace engine::detail
