#include "game/items/BandReveal.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/effects/Gradient.h"
#include "game/items/Utils.h"

namespace game {

void BandReveal::FindComponents(engine::GameObject* node, std::vector<Gradient*>& gradients,
                                std::vector<engine::Graphic*>& graphics) {
    if (!node) return;
    if (auto* effect = node->GetComponent<Gradient>()) {
        gradients.push_back(effect);
        graphics.push_back(node->GetComponent<engine::Graphic>());
    }
    for (const auto& child : node->Children()) FindComponents(child.get(), gradients, graphics);
}

bool BandReveal::Show(float t, const std::vector<Gradient*>& gradients, const std::vector<engine::Graphic*>& graphics) {
    for (engine::Graphic* graphic : graphics) {
        if (!graphic) continue;
        engine::Color c = graphic->color();
        graphic->SetColor({c.r, c.g, c.b, t});
    }
    float h = Utils::Serp2(0, 1, t) * 0.5f;
    std::vector<engine::GradientAlphaKey> keys = {
        {0, 0.5f - h - EdgeWidth}, {1, 0.5f - h}, {1, 0.5f + h}, {0, 0.5f + h + EdgeWidth}};
    bool running = keys[1].time > 0;
    for (size_t i = 0; i < gradients.size(); ++i) {
        Gradient* effect = gradients[i];
        effect->isEnabled = running;
        if (running) effect->gradient.alphaKeys = keys;
        if (graphics[i]) graphics[i]->SetVerticesDirty();
    }
    return running;
}

} // namespace game
