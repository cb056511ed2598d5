// Whole-file reads: a plain file in one read of its size, anything else as a stream to its end,
// and what cannot be read as nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/io/FileIO.h"

namespace {

namespace fs = std::filesystem;

class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("relay-file-read-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path Written(const std::string& name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }
    fs::path folder;
};

TEST_F(FileReadTest, PlainFilesComeBackByteForByte) {
    std::string large(3 << 20, 'x');
    for (size_t i = 0; i < large.size(); i += 4093) large[i] = static_cast<char>(i % 251);
    const std::string cases[] = {"", "one line\n", std::string("nul\0inside\r\n", 12), large};
    for (const std::string& bytes : cases) {
        fs::path file = folder / "file.bin";
        std::ofstream(file, std::ios::binary) << bytes;
        std::optional<std::string> read = engine::ReadTextFile(file);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->size(), bytes.size());
        EXPECT_TRUE(*read == bytes);
    }
}

TEST_F(FileReadTest, APipeIsReadToItsEndAndAFolderOrAMissingFileIsNothing) {
    fs::path pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(pipe, std::ios::binary) << "through a pipe"; });
    std::optional<std::string> read = engine::ReadTextFile(pipe);
    writer.join();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, "through a pipe");

    EXPECT_FALSE(engine::ReadTextFile(folder).has_value());
    EXPECT_FALSE(engine::ReadTextFile(folder / "missing.txt").has_value());
}

// A bounded read of a regular file: what the game and relaytool read their files with. Anything
// else is refused at once (a pipe would block, a link to /dev/zero would read forever), and so is
// a file larger than the bound, before it is read.
TEST_F(FileReadTest, ABoundedReadTakesOnlyRegularFilesWithinTheBound) {
    struct Case {
        const char* Label;
        std::function<fs::path()> Make;
        std::string Bytes; // read back; empty with an Error
        std::string Error; // the message after the path
    };
    const std::vector<Case> cases = {
        {"a file within the bound", [&] { return Written("fits", "0123456789"); }, "0123456789", ""},
        {"a file at the bound", [&] { return Written("exact", std::string(16, 'x')); }, std::string(16, 'x'), ""},
        {"a link to a file", [&] { fs::create_symlink(Written("target", "linked"), folder / "link"); return folder / "link"; },
         "linked", ""},
        {"a file past the bound", [&] { return Written("large", std::string(17, 'x')); }, "",
         " is 17 bytes, more than the 16 such a file may have"},
        {"a sparse file of 250 MB", [&] { fs::path p = Written("sparse", ""); fs::resize_file(p, 250'000'000); return p; }, "",
         " is 250000000 bytes, more than the 16 such a file may have"},
        {"a pipe", [&] { ::mkfifo((folder / "pipe").c_str(), 0600); return folder / "pipe"; }, "", " is a pipe, not a file"},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", folder / "zero"); return folder / "zero"; }, "",
         " is a device, not a file"},
        {"a folder", [&] { fs::create_directories(folder / "sub"); return folder / "sub"; }, "", " is a folder, not a file"},
    };
    for (const Case& c : cases) {
        const fs::path path = c.Make();
        engine::BoundedRead read = engine::ReadRegularFile(path, 16);
        if (c.Error.empty()) {
            ASSERT_TRUE(read.Bytes) << c.Label << ": " << read.Error;
            EXPECT_EQ(*read.Bytes, c.Bytes) << c.Label;
            continue;
        }
        EXPECT_FALSE(read.Bytes) << c.Label;
        EXPECT_FALSE(read.IsMissing) << c.Label;
        EXPECT_EQ(read.Error, path.string() + c.Error) << c.Label;
    }
    engine::BoundedRead missing = engine::ReadRegularFile(folder / "missing", 16);
    EXPECT_TRUE(missing.IsMissing);
    EXPECT_FALSE(missing.Bytes);
}

} // namespace
