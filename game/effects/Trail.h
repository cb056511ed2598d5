#pragma once
// A decorative trail: six images at the place where the next message will be stacked, shown
// while the conversation moves on towards it. It fades in when made, fades out once told to go
// (IsActive false), and cycles its images' colours through six gradients on one clock shared by
// every trail, so two trails on screen always show the same phase. Game makes and removes them.
#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/ui/ColorGradient.h"

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace game {

class Trail final : public engine::ComponentBase<Trail, engine::Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "Trail"; }

    // The number of feed items when the trail was made.
    int TrailIndex = -1;
    engine::RectTransform* rectTransform = nullptr;
    bool IsActive = true;
    // The clock of all trails, in seconds; Game advances it every frame.
    static inline float trailTicks = 0;
    // One colour cycle, in seconds; must be above 0.
    float trailLength = 1;
    engine::ColorGradient gradient1, gradient2, gradient3, gradient4, gradient5, gradient6;

    bool IsRemove() const { return !IsActive && trailOpacity <= 0; }
    float Opacity() const { return trailOpacity; }

    void Awake() override;
    void Update() override;
    void Describe(engine::FieldVisitor& v) override;

private:
    engine::Image* trail1 = nullptr;
    engine::Image* trail2 = nullptr;
    engine::Image* trail3 = nullptr;
    engine::Image* trail4 = nullptr;
    engine::Image* trail5 = nullptr;
    engine::Image* trail6 = nullptr;
    float trailOpacity = 0;
};

} // namespace game
