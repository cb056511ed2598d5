#pragma once
// A story step as relaytool prints it: its kind, keys, targets and timing.
#include <nlohmann/json.hpp>

#include "game/story/BlockItem.h"

namespace relaytool {

nlohmann::ordered_json StepJson(const game::BlockItem& step);

} // namespace relaytool
