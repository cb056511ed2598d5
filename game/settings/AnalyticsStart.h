#pragma once
// Starts the analytics and crash reporter at the first frame, with the app's data folder. The
// scene carries one; it is the only place that starts them.
#include "engine/core/Behaviour.h"

namespace game {

class AnalyticsStart final : public engine::ComponentBase<AnalyticsStart, engine::Behaviour> {
public:
    static constexpr const char* StaticTypeName() { return "AnalyticsStart"; }
    void Start() override;
};

} // namespace game
