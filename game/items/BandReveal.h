#pragma once
// The entrance shared by choices, away notices and endings: every graphic that carries a Gradient
// effect fades in while an opaque band, centred on the effect's range, widens to both ends with
// soft edges 25/128 wide. The item owns the two parallel lists; these helpers fill and drive them.
#include <vector>

namespace engine {
class GameObject;
class Graphic;
} // namespace engine

namespace game {

class Gradient;

class BandReveal {
public:
    static constexpr float EdgeWidth = 0.1953125f;

    // Appends the effect and the graphic of `node` and of every node below it, depth-first,
    // each node before its children. The lists are not cleared.
    static void FindComponents(engine::GameObject* node, std::vector<Gradient*>& gradients,
                               std::vector<engine::Graphic*>& graphics);

    // The effects' ranges are written for an item across a 1080-unit column starting at x 0;
    // this maps them onto the column the item stands in now (centred, up to 1500 wide in
    // landscape), so the band still opens from the middle of what the player sees.
    static void FitToColumn(engine::GameObject* item, const std::vector<Gradient*>& gradients);

    // Shows progress t (0 at the start, 1 when complete). Returns false once the band covers the
    // whole range: the effects are then switched off and the graphics drawn plain.
    static bool Show(float t, const std::vector<Gradient*>& gradients, const std::vector<engine::Graphic*>& graphics);
};

} // namespace game
