#include "game/progress/SaveFile.h"

#include <cerrno>
#include <system_error>

#include "engine/io/FileIO.h"

namespace game {

namespace {
SaveFailure FailureOf(int errorNumber) {
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT: return SaveFailure::NoSpace;
    case EACCES:
    case EPERM:
    case EROFS: return SaveFailure::NoPermission;
    case EISDIR: return SaveFailure::NotAFile;
    default: return SaveFailure::Other;
    }
}

const char* KindOf(std::filesystem::file_type type) {
    switch (type) {
    case std::filesystem::file_type::directory: return "a folder";
    case std::filesystem::file_type::fifo: return "a pipe";
    case std::filesystem::file_type::socket: return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return "a device";
    default: return "not a regular file";
    }
}
} // namespace

std::string SaveFile::NotAFileReason() const {
    std::error_code error;
    // Through links: a link to a save file is a save file.
    std::filesystem::file_status status = std::filesystem::status(Path(), error);
    if (status.type() == std::filesystem::file_type::not_found || status.type() == std::filesystem::file_type::regular)
        return {};
    if (error && status.type() == std::filesystem::file_type::none) return {};
    std::string kind = KindOf(status.type());
    return Path().string() + " is " + kind + (kind.starts_with("not") ? "" : ", not a file") +
           "; progress cannot be kept until it is moved away";
}

SaveResult SaveFile::Save(const PlayerData& player) const {
    if (std::string reason = NotAFileReason(); !reason.empty()) return {false, reason, SaveFailure::NotAFile};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return {false, "cannot create the folder " + folder.string() + ": " + error.message(), FailureOf(error.value())};
    engine::WriteResult written = engine::WriteFileAtomically(Path(), PlayerDataCodec::Encode(player, LibraryName));
    if (!written.Ok) return {false, "cannot write " + Path().string() + ": " + written.Error, FailureOf(written.ErrorNumber)};
    return {true, {}};
}

LoadResult SaveFile::Load() const {
    LoadResult result;
    if (std::string reason = NotAFileReason(); !reason.empty()) {
        result.Status = LoadStatus::NotAFile;
        result.Error = std::move(reason);
        return result;
    }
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
