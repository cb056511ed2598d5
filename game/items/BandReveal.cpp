/*
 * Reveals an item through a band that opens from the middle, by driving the Gradient effects
 * beneath it. FindComponents fills two parallel lists, FitToColumn sets the range the effects work
 * in, and Show then applies each value of t. FitToColumn overwrites the values it scales, so it
 * must run only once per set of effects.
 */
#include "game/items/BandReveal.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/Gradient.h"
#include "game/items/Utils.h"

namespace game {

void BandReveal::FindComponents(engine::GameObject* node, std::vector<Gradient*>& gradients,
                                std::vector<engine::Graphic*>& graphics) {
    if (!node) return;
    if (auto* effect = node->GetComponent<Gradient>()) {
        gradients.push_back(effect);
        // Added even when null, so that both lists keep the same indices for Show.
        graphics.push_back(node->GetComponent<engine::Graphic>());
    }
    for (const auto& child : node->Children()) FindComponents(child.get(), gradients, graphics);
}

void BandReveal::FitToColumn(engine::GameObject* item, const std::vector<Gradient*>& gradients) {
    constexpr float AuthoredWidth = 1080.0f;
    engine::RectTransform* column = item ? item->rectTransform()->parentRect() : nullptr;
    if (!column) return;
    engine::Rect r = column->rect();
    engine::Matrix2D world = column->worldMatrix();
    float left = world.Apply({r.x, r.y}).x;
    // A column 540 wide starting at world x 100 gives scale 0.5, so -112 and 912 become 44 and
    // 556.
    float scale = (world.Apply({r.x + r.width, r.y}).x - left) / AuthoredWidth;
    for (Gradient* effect : gradients) {
        effect->left = left + effect->left * scale;
        effect->right = left + effect->right * scale;
    }
}

bool BandReveal::Show(float t, const std::vector<Gradient*>& gradients, const std::vector<engine::Graphic*>& graphics) {
    for (engine::Graphic* graphic : graphics) {
        if (!graphic) continue;
        engine::Color c = graphic->color();
        graphic->SetColor({c.r, c.g, c.b, t});
    }
    // An h of 0.25 makes the band fully opaque from time 0.25 to 0.75, with a fade of EdgeWidth
    // outside each end.
    float h = Utils::Serp2(0, 1, t) * 0.5f;
    std::vector<engine::GradientAlphaKey> keys = {
        {0, 0.5f - h - EdgeWidth}, {1, 0.5f - h}, {1, 0.5f + h}, {0, 0.5f + h + EdgeWidth}};
    // Once the opaque part reaches time 0 the effect is switched off; the meshes are still marked
    // dirty, so they are rebuilt without the fade.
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
