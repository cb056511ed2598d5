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

    // Shows progress t (0 at the start, 1 when complete). Returns false once the band covers the
    // whole range: the effects are then switched off and the graphics drawn plain.
    static bool Show(float t, const std::vector<Gradient*>& gradients, const std::vector<engine::Graphic*>& graphics);
};

} // namespace game
