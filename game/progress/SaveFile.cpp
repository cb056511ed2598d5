#include "game/progress/SaveFile.h"

#include <system_error>

#include "engine/platform/FileIO.h"

namespace game {

SaveResult SaveFile::Save(const PlayerData& player) const {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return {false, "cannot create the folder " + folder.string() + ": " + error.message()};
    engine::WriteResult written = engine::WriteFileAtomically(Path(), PlayerDataCodec::Encode(player, LibraryName));
    if (!written.Ok) return {false, "cannot write " + Path().string() + ": " + written.Error};
    return {true, {}};
}

LoadResult SaveFile::Load() const {
    LoadResult result;
    std::error_code error;
    if (!std::filesystem::exists(Path(), error)) {
        result.Status = LoadStatus::Missing;
        return result;
    }
    std::optional<std::vector<uint8_t>> bytes = engine::ReadBinaryFile(Path());
    if (!bytes) {
        result.Status = LoadStatus::Unreadable;
        result.Error = "cannot read " + Path().string();
        return result;
    }
    PlayerDataDecodeResult decoded = PlayerDataCodec::Decode(*bytes);
    if (decoded.Player) {
        result.Status = LoadStatus::Loaded;
        result.Player = std::move(decoded.Player);
        return result;
    }
    result.Status = LoadStatus::Unreadable;
    result.Error = decoded.Error;
    result.KeptAside = engine::WriteFileAtomically(UnreadablePath(), *bytes).Ok;
    return result;
}

} // namespace game
