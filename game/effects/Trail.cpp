/*
 * Paints six child images from the shared clock, dimmed by the trail's own opacity. Awake looks
 * the images up once; each Update moves the opacity and then recolours them. IsActive only sets
 * the direction of the fade, so a trail told to go keeps painting until its opacity is 0 and
 * IsRemove turns true.
 */
#include "game/effects/Trail.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {
// Null when the child or its Image is missing; Awake and Update skip such an entry.
engine::Image* ImageOn(engine::GameObject* root, const char* name) {
    engine::GameObject* child = root->Find(name);
    return child ? child->GetComponent<engine::Image>() : nullptr;
}
} // namespace

void Trail::Awake() {
    rectTransform = gameObject()->rectTransform();
    trail1 = ImageOn(gameObject(), "trail1");
    trail2 = ImageOn(gameObject(), "trail2");
    trail3 = ImageOn(gameObject(), "trail3");
    trail4 = ImageOn(gameObject(), "trail4");
    trail5 = ImageOn(gameObject(), "trail5");
    trail6 = ImageOn(gameObject(), "trail6");
    // Matches the starting opacity of 0, so the images do not show in their template colours
    // before the first Update.
    for (engine::Image* image : {trail1, trail2, trail3, trail4, trail5, trail6})
        if (image) image->SetColor({1, 1, 1, 0});
}

void Trail::Update() {
    float dt = engine::Time::deltaTime();
    // Moves by 2 per second, so a full fade takes half a second. The clamp makes it end at exactly
    // 0 or 1.
    trailOpacity = IsActive ? std::min(1.0f, trailOpacity + (dt + dt)) : std::max(0.0f, trailOpacity + dt * -2.0f);
    // A cycle of no length (a damaged template) shows the gradients' start.
    float phase = trailLength > 0 ? std::fmod(trailTicks, trailLength) / trailLength : 0.0f;
    // The last two pairs are crossed on purpose: trail5 takes gradient6 and trail6 gradient5.
    std::pair<engine::Image*, const engine::ColorGradient*> pairs[] = {
        {trail1, &gradient1}, {trail2, &gradient2}, {trail3, &gradient3},
        {trail4, &gradient4}, {trail5, &gradient6}, {trail6, &gradient5}};
    for (auto [image, gradient] : pairs) {
        if (!image) continue;
        // With trailTicks at 2.5 and trailLength 1 the phase is 0.5, the middle of the gradient.
        engine::Color c = gradient->Evaluate(phase);
        image->SetColor({c.r, c.g, c.b, c.a * trailOpacity});
    }
}

void Trail::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("TrailIndex", TrailIndex);
    v.Field("IsActive", IsActive);
    v.Field("trailLength", trailLength);
    v.Field("gradient1", gradient1);
    v.Field("gradient2", gradient2);
    v.Field("gradient3", gradient3);
    v.Field("gradient4", gradient4);
    v.Field("gradient5", gradient5);
    v.Field("gradient6", gradient6);
}

} // namespace game
