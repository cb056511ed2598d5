#pragma once
// Maps a PlayerData to and from its MS-NRBF object graph, member by member name: a class
// "PlayerData" (of any library when reading) with the GUID list as .NET's List<Guid> and GUIDs
// as System.Guid value types. Reading is tolerant where it costs nothing (missing members keep
// their defaults, a list array longer than its size, DateTime kind bits, a null language read
// as empty text) and strict where the data would be wrong (a member of another type, a list
// size outside its array, a clock past the last representable tick).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/serialization/NrbfGraph.h"
#include "engine/serialization/NrbfReader.h"
#include "game/progress/PlayerData.h"

namespace game {

// What a save file holds beyond the record: a null Language (rather than empty text) and the
// kind bits of beginTime. The game reads both as the record says and writes neither; the save
// tools show them and write them back, so what they print is what the file holds.
struct PlayerDataForm {
    enum class TimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2, LocalAmbiguousDst = 3 };
    bool IsLanguageNull = false;
    TimeKind BeginTimeKind = TimeKind::Unspecified;
    bool operator==(const PlayerDataForm&) const = default;
};

struct PlayerDataDecodeResult {
    std::optional<PlayerData> Player;
    std::string Error; // why the bytes are not a player record; empty when Player is set
    PlayerDataForm Form;
};

class PlayerDataCodec {
public:
    static constexpr const char* DefaultLibrary = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr const char* ClassName = "PlayerData";
    static constexpr const char* GuidListClassName =
        "System.Collections.Generic.List`1[[System.Guid, mscorlib, Version=4.0.0.0, Culture=neutral, "
        "PublicKeyToken=b77a5c561934e089]]";

    // Bounds far above any playthrough (the story has a few hundred blocks), so that a save
    // made or damaged to be huge is refused before it costs memory or time. A list .NET grew
    // by doubling holds up to twice its entries in its array.
    static constexpr int32_t MaxHistoryEntries = 10'000;
    static constexpr size_t MaxFileBytes = 1 << 20;
    static constexpr engine::NrbfLimits Limits{.MaxStringBytes = 4096, .MaxArrayElements = 32'768, .MaxValues = 400'000};

    static engine::NrbfGraph ToGraph(const PlayerData& player, const std::string& library = DefaultLibrary,
                                     const PlayerDataForm& form = {});
    static std::vector<uint8_t> Encode(const PlayerData& player, const std::string& library = DefaultLibrary,
                                       const PlayerDataForm& form = {});

    static PlayerDataDecodeResult FromGraph(const engine::NrbfGraph& graph);
    static PlayerDataDecodeResult Decode(std::span<const uint8_t> bytes);
};

} // namespace game
