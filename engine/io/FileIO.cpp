#include "engine/io/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>


namespace engine {

namespace {
std::string writeFault;
KeepWrittenFile keepWrittenFile = nullptr;

bool FaultAt(const char* stage) { return writeFault == stage; }

WriteResult Failure(const std::filesystem::path& path, const std::string& what, int err) {
    return {false, path.string() + ": " + what + ": " + std::strerror(err), err};
}

// The rename is a change to the folder; until the folder is flushed a power cut may bring back
// the old name. File systems that cannot flush a folder say EINVAL; that is no failure.
int SyncFolderOf(const std::filesystem::path& path) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0; // a folder we may write into but not open: nothing more to do
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err == EINVAL || err == EROFS ? 0 : err;
}

bool WriteAll(int fd, const void* data, size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
} // namespace

// A plain file is read in one read into a string of its size: a stream that grows its buffer
// as the bytes come costs, for files of tens of megabytes, as much as parsing them. Anything
// else (a pipe, a file whose size moved while it was read) is read as a stream to its end.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A folder opens as a stream on Linux and reads as nothing: it is no text.
    if (std::filesystem::is_directory(status)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const bool isPlain = std::filesystem::is_regular_file(status);
    const std::uintmax_t size = isPlain ? std::filesystem::file_size(path, error) : 0;
    if (isPlain && !error) {
        std::string bytes(static_cast<size_t>(size), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!in.bad() && static_cast<std::uintmax_t>(in.gcount()) == size &&
            in.peek() == std::ifstream::traits_type::eof())
            return bytes;
        in.clear();
        in.seekg(0);
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return s.str();
}

std::optional<std::vector<uint8_t>> ReadBinaryFile(const std::filesystem::path& path) {
    auto text = ReadTextFile(path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

const char* FileKindName(std::filesystem::file_type type) {
    switch (type) {
    case std::filesystem::file_type::directory: return "a folder";
    case std::filesystem::file_type::fifo: return "a pipe";
    case std::filesystem::file_type::socket: return "a socket";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character: return "a device";
    default: return "not a regular file";
    }
}

namespace {
std::filesystem::file_type TypeOfMode(mode_t mode) {
    using std::filesystem::file_type;
    if (S_ISREG(mode)) return file_type::regular;
    if (S_ISDIR(mode)) return file_type::directory;
    if (S_ISFIFO(mode)) return file_type::fifo;
    if (S_ISSOCK(mode)) return file_type::socket;
    if (S_ISBLK(mode)) return file_type::block;
    if (S_ISCHR(mode)) return file_type::character;
    return file_type::unknown;
}

std::string NotAFile(const std::filesystem::path& path, std::filesystem::file_type type) {
    const std::string kind = FileKindName(type);
    return path.string() + " is " + kind + (kind.starts_with("not") ? "" : ", not a file");
}

std::string TooLarge(const std::filesystem::path& path, uint64_t size, size_t maxBytes) {
    return path.string() + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
           " such a file may have";
}
} // namespace

BoundedRead ReadRegularFile(const std::filesystem::path& path, size_t maxBytes) {
    BoundedRead result;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        result.IsMissing = errno == ENOENT;
        result.Error = "cannot read " + path.string() + ": " + std::strerror(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.Error = NotAFile(path, TypeOfMode(info.st_mode));
        return result;
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        result.Error = TooLarge(path, static_cast<uint64_t>(info.st_size), maxBytes);
        return result;
    }
    // Opened without waiting, and checked again once open: the path may have been swapped for
    // a pipe since the look above.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.Error = "cannot read " + path.string() + ": " + std::strerror(errno);
        return result;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        result.Error = NotAFile(path, TypeOfMode(info.st_mode));
        return result;
    }
    // The file is read into a string of its size; the end is looked for with a small read of
    // its own, so the string is not grown (and its bytes held twice) just to find it. A file
    // that grows meanwhile is appended to, up to the bound.
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    size_t filled = 0;
    char beyond[4096];
    while (filled <= maxBytes) {
        const bool isBeyond = filled >= bytes.size();
        char* into = isBeyond ? beyond : bytes.data() + filled;
        const size_t room = isBeyond ? sizeof beyond : bytes.size() - filled;
        const ssize_t n = ::read(fd, into, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.Error = "cannot read " + path.string() + ": " + std::strerror(errno);
            ::close(fd);
            return result;
        }
        if (n == 0) break;
        if (isBeyond) bytes.append(beyond, static_cast<size_t>(n));
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    if (filled > maxBytes) {
        result.Error = path.string() + " grew past " + std::to_string(maxBytes) + " bytes while it was read";
        return result;
    }
    bytes.resize(filled);
    result.Bytes = std::move(bytes);
    return result;
}

WriteResult WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    int fd = FaultAt("open") ? -1 : ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Failure(temp, "cannot create", FaultAt("open") ? EACCES : errno);
    bool written = !FaultAt("write") && WriteAll(fd, data, size);
    int err = FaultAt("write") ? ENOSPC : errno;
    bool synced = written && !FaultAt("sync") && ::fsync(fd) == 0;
    if (written && !synced) err = FaultAt("sync") ? EIO : errno;
    ::close(fd);
    if (!written || !synced) {
        ::unlink(temp.c_str());
        return Failure(temp, written ? "cannot flush" : "cannot write", err);
    }
    if (FaultAt("rename") || ::rename(temp.c_str(), path.c_str()) != 0) {
        err = FaultAt("rename") ? EXDEV : errno;
        ::unlink(temp.c_str());
        return Failure(path, "cannot replace", err);
    }
    if (int folderErr = FaultAt("syncfolder") ? EIO : SyncFolderOf(path))
        return Failure(path.parent_path(), "cannot flush the folder after replacing " + path.filename().string(), folderErr);
    if (keepWrittenFile)
        if (const char* refusal = keepWrittenFile()) return Failure(path, refusal, ENOSPC);
    return {true, {}};
}

void SetWriteFaultForTesting(std::string stage) { writeFault = std::move(stage); }

void SetKeepWrittenFile(KeepWrittenFile keep) { keepWrittenFile = keep; }

} // namespace engine
