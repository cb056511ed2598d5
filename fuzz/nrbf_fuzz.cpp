// Feeds arbitrary bytes to the NRBF reader and the player-record mapping. Any input must end in
// a graph or an error message; a graph that reads must also write, and a record that decodes
// must encode to bytes that decode to the same record. Read as a save, the bytes must stay within
// the save's limits.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"
#include "game/progress/PlayerDataCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    // As the game reads save.dat: within the save's limits, a record or a reason.
    game::PlayerDataDecodeResult asSave = game::PlayerDataCodec::Decode(bytes);
    if (!asSave.Player && asSave.Error.empty()) std::abort();
    if (asSave.Player && asSave.Player->History.size() > static_cast<size_t>(game::PlayerDataCodec::MaxHistoryEntries))
        std::abort();
    engine::NrbfReadResult read = engine::NrbfReader::Read(bytes);
    if (!read.Graph) {
        if (read.Error.empty()) std::abort();
        return 0;
    }
    engine::NrbfWriter::Write(*read.Graph); // may refuse (e.g. a cycle of value types), never crash

    game::PlayerDataDecodeResult decoded = game::PlayerDataCodec::FromGraph(*read.Graph);
    if (!decoded.Player) return 0;
    game::PlayerDataDecodeResult again = game::PlayerDataCodec::Decode(game::PlayerDataCodec::Encode(*decoded.Player));
    if (!again.Player || !(*again.Player == *decoded.Player)) std::abort();
    return 0;
}
