#pragma once
// Whole-file reads and atomic whole-file writes. A write goes to a temporary file beside the
// target, is flushed to disk and then renamed over the target, and the folder is flushed after
// the rename so the new name survives a power cut; a failure at any point before the rename
// leaves the previous file untouched.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

std::optional<std::string> ReadTextFile(const std::filesystem::path& path);
std::optional<std::vector<uint8_t>> ReadBinaryFile(const std::filesystem::path& path);

struct BoundedRead {
    std::optional<std::string> Bytes; // set when the file was read
    std::string Error;                // "<path> is a pipe, not a file", "<path> is 300000000 bytes, ..."
    bool IsMissing = false;           // nothing at the path
};

// Reads a regular file (a link is followed) of at most `maxBytes` bytes. Anything else is refused
// without blocking or reading on: a pipe or a device (a link to /dev/zero reads forever), a
// folder, a file larger than the limit (also one that grows past it while it is read).
BoundedRead ReadRegularFile(const std::filesystem::path& path, size_t maxBytes);

// What a file of this kind is called in messages: "a folder", "a pipe", "a device", ...
const char* FileKindName(std::filesystem::file_type type);

struct WriteResult {
    bool Ok = false;
    std::string Error;   // empty when Ok
    int ErrorNumber = 0; // errno of the failure (ENOSPC, EACCES, ...), 0 when Ok
};

WriteResult WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size);
inline WriteResult WriteFileAtomically(const std::filesystem::path& path, const std::string& text) {
    return WriteFileAtomically(path, text.data(), text.size());
}
inline WriteResult WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}

// A platform whose files last somewhere else (the browser's storage) keeps each file there:
// called after every atomic write that succeeded; the reason it returns for a refusal (null
// when kept) fails the write as a full disk would.
using KeepWrittenFile = const char* (*)();
void SetKeepWrittenFile(KeepWrittenFile keep);

// Tests use this to make the next writes fail at a chosen stage ("open", "write", "sync",
// "rename", "syncfolder"); an empty stage turns fault injection off.
void SetWriteFaultForTesting(std::string stage);

} // namespace engine
