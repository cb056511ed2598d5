/*
 * Keeps the player record in one file. Save checks that nothing but a regular file is in the way,
 * makes the folder, encodes the record and replaces the file atomically. Load clears a leftover
 * temporary, then goes through kind, existence, bounded read and decoding, and the first step that
 * fails decides the status. When the read or the decoding fails, it also tries to keep a copy of
 * the file.
 */
#include "game/progress/SaveFile.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "engine/io/FileIO.h"

namespace game {

namespace {
// Takes errno values, from the file writer or from the error_code of create_directories. Codes not
// listed become Other.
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

} // namespace

std::string SaveFile::NotAFileReason() const {
    std::error_code error;
    // Through links: a link to a save file is a save file.
    std::filesystem::file_status status = std::filesystem::status(Path(), error);
    // The type is tested before the error, because a missing file may come with an error code as
    // well and is still fine here.
    if (status.type() == std::filesystem::file_type::not_found || status.type() == std::filesystem::file_type::regular)
        return {};
    // The kind could not be found out. That is not reported here; the read or write that follows
    // gives its own error.
    if (error && status.type() == std::filesystem::file_type::none) return {};
    std::string kind = engine::FileKindName(status.type());
    // A kind that already begins with "not" goes without the ", not a file" ending.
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

bool SaveFile::KeepAside() const {
    std::error_code error;
    // Replaces a copy kept earlier, so only the latest one survives.
    std::filesystem::copy_file(Path(), UnreadablePath(), std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

namespace {
void RemoveStaleTemporary(const std::filesystem::path& temporary) {
    std::error_code error;
    // Asks about the entry itself without following links, so a link or a folder of this name is
    // left in place.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(temporary, error))) return;
    if (std::filesystem::remove(temporary, error))
        std::fprintf(stderr, "relay: removed %s, left by a run that ended while saving\n", temporary.c_str());
}
} // namespace

LoadResult SaveFile::Load() const {
    RemoveStaleTemporary(folder / TemporaryFileName);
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
    engine::BoundedRead read = engine::ReadRegularFile(Path(), PlayerDataCodec::MaxFileBytes);
    if (!read.Bytes) {
        result.Status = LoadStatus::Unreadable;
        result.Error = read.Error;
        // Too large to read is not too large to keep: the copy is made by the file system.
        result.KeptAside = KeepAside();
        return result;
    }
    const std::string& bytes = *read.Bytes;
    PlayerDataDecodeResult decoded = PlayerDataCodec::Decode(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (decoded.Player) {
        result.Status = LoadStatus::Loaded;
        result.Player = std::move(decoded.Player);
        return result;
    }
    result.Status = LoadStatus::Unreadable;
    result.Error = decoded.Error;
    // Writes the bytes already in memory, so the copy is exactly what failed to decode.
    result.KeptAside = engine::WriteFileAtomically(UnreadablePath(), bytes).Ok;
    return result;
}

} // namespace game
