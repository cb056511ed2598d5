#pragma once
// The conversation's part of the state dump: the feed items oldest first, the trails and the
// feed's geometry, with the game's own names.
#include <nlohmann/json.hpp>

namespace game {
class Game;
}

namespace relay {

nlohmann::json FeedJson(game::Game& game);

} // namespace relay
