#pragma once
// Encodes a PlayerData straight into MS-NRBF bytes, record by record, with no object graph in
// between: the save of every answer goes this way, at the cost of writing the bytes. The bytes
// are those that NrbfWriter makes of PlayerDataCodec::ToGraph for the same record, library and
// form (the layout BinaryFormatter gives it: the record, its library, the language string and
// BlockAfterReview inline, then the history's List<Guid>, then its array of inline GUIDs).
#include <cstdint>
#include <string>
#include <vector>

#include "game/progress/PlayerData.h"
#include "game/progress/PlayerDataCodec.h"

namespace game {

class PlayerDataStreamWriter {
public:
    static std::vector<uint8_t> Write(const PlayerData& player, const std::string& library, const PlayerDataForm& form);
};

} // namespace game
