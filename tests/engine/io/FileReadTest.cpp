// Whole-file reads: a plain file in one read of its size, anything else as a stream to its end,
// and what cannot be read as nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

} // namespace
