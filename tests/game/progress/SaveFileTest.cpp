/*
 * Saves, damages and loads real files in a temporary folder to pin down what a player's progress
 * goes through when something fails. A load ends as loaded, missing, unreadable or not a file, and
 * the tests check both that status and what is left on disk. Damaged files are made by writing raw
 * bytes, failed saves by arming a fault at a named stage of the write. That fault stays set until
 * it is cleared, so tests clear it before they load or check anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "engine/io/FileIO.h"
#include "game/progress/SaveFile.h"

namespace {

namespace fs = std::filesystem;
using game::LoadStatus;
using game::PlayerData;
using game::SaveFile;

class SaveFileTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folder.
        folder = fs::temp_directory_path() /
                 ("relay-save-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
    }
    void TearDown() override {
        // The fault outlives the SaveFile it was meant for, so it is cleared here too, whatever
        // way the test ended.
        engine::SetWriteFaultForTesting("");
        fs::remove_all(folder);
    }

    // Replaces whatever the file held. SetUp leaves no folder, so the parent is made first; the
    // stream is a temporary, closed at the end of its statement, so the bytes can be read back at
    // once.
    void WriteRaw(const fs::path& path, const std::vector<uint8_t>& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // Only the language differs between records, so a test can tell from it which save it has
    // loaded.
    static PlayerData Player(const char* language) {
        PlayerData player;
        player.History = {*engine::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e")};
        player.Language = language;
        player.TimeDelta = 1234;
        return player;
    }

    fs::path folder;
};

// The folder does not exist at this point, so the save has to create it as well as the file.
TEST_F(SaveFileTest, SavedRecordLoadsBack) {
    SaveFile save(folder);
    ASSERT_TRUE(save.Save(Player("English")).Ok);
    EXPECT_TRUE(fs::exists(folder / "save.dat"));
    game::LoadResult loaded = save.Load();
    ASSERT_EQ(loaded.Status, LoadStatus::Loaded) << loaded.Error;
    EXPECT_EQ(*loaded.Player, Player("English"));
}

TEST_F(SaveFileTest, NoFileIsMissingNotUnreadable) {
    game::LoadResult loaded = SaveFile(folder).Load();
    EXPECT_EQ(loaded.Status, LoadStatus::Missing);
    EXPECT_FALSE(loaded.Player);
    EXPECT_FALSE(fs::exists(folder / "save.dat.unreadable"));
}

TEST_F(SaveFileTest, FailedSaveKeepsTheLastGoodFile) {
    SaveFile save(folder);
    ASSERT_TRUE(save.Save(Player("English")).Ok);
    // These stages all come before the new file takes the old one's place, so the old record must
    // survive. "syncfolder" is absent because it fails after the rename, when the new record is
    // already in place.
    for (const char* stage : {"open", "write", "sync", "rename"}) {
        engine::SetWriteFaultForTesting(stage);
        game::SaveResult result = save.Save(Player("Russian"));
        engine::SetWriteFaultForTesting("");
        EXPECT_FALSE(result.Ok) << stage;
        EXPECT_FALSE(result.Error.empty()) << stage;
        game::LoadResult loaded = save.Load();
        ASSERT_EQ(loaded.Status, LoadStatus::Loaded) << stage << ": " << loaded.Error;
        EXPECT_EQ(loaded.Player->Language, "English") << stage;
    }
    EXPECT_TRUE(save.Save(Player("Russian")).Ok) << "saving works again once the fault is gone";
    EXPECT_EQ(save.Load().Player->Language, "Russian");
}

// The error code of the failed step decides what the player is told: EACCES is a permission
// problem, ENOSPC a lack of space, and the other codes here fall under Other. The temporary file
// must be gone whichever stage failed.
TEST_F(SaveFileTest, FailedSaveSaysWhyInThePlayersTerms) {
    struct Case {
        const char* Stage;
        game::SaveFailure Failure;
    };
    const Case cases[] = {
        {"open", game::SaveFailure::NoPermission}, // EACCES
        {"write", game::SaveFailure::NoSpace},     // ENOSPC
        {"sync", game::SaveFailure::Other},        // EIO
        {"rename", game::SaveFailure::Other},      // EXDEV
        {"syncfolder", game::SaveFailure::Other},  // EIO after the rename
    };
    for (const Case& c : cases) {
        engine::SetWriteFaultForTesting(c.Stage);
        game::SaveResult result = SaveFile(folder).Save(Player("English"));
        engine::SetWriteFaultForTesting("");
        EXPECT_FALSE(result.Ok) << c.Stage;
        EXPECT_EQ(result.Failure, c.Failure) << c.Stage << ": " << result.Error;
        EXPECT_FALSE(fs::exists(folder / "save.dat.tmp")) << c.Stage;
    }
}

TEST_F(SaveFileTest, SaveDatThatIsNotAFileIsNamedAndLeftAlone) {
    struct Case {
        const char* Label;
        std::function<void(const fs::path&)> Make;
        const char* Kind;
    };
    const std::vector<Case> cases = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "is a folder, not a file"},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is a pipe, not a file"},
        {"a link to a folder",
         [](const fs::path& p) {
             fs::create_directories(p.parent_path() / "elsewhere");
             fs::create_directory_symlink(p.parent_path() / "elsewhere", p);
         },
         "is a folder, not a file"},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.Make(folder / "save.dat");
        // status() follows links, so the link case reports a folder both before and after.
        auto before = fs::status(folder / "save.dat").type();
        SaveFile save(folder);

        game::LoadResult loaded = save.Load(); // a pipe would block a read: it is never opened
        EXPECT_EQ(loaded.Status, LoadStatus::NotAFile) << c.Label;
        EXPECT_NE(loaded.Error.find((folder / "save.dat").string() + " " + c.Kind), std::string::npos) << loaded.Error;
        EXPECT_FALSE(loaded.KeptAside) << c.Label;

        // Save has to look at the type itself: renaming the temporary file onto a pipe or a link
        // would succeed and put a plain file in its place.
        game::SaveResult saved = save.Save(Player("English"));
        EXPECT_FALSE(saved.Ok) << c.Label;
        EXPECT_EQ(saved.Failure, game::SaveFailure::NotAFile) << c.Label;
        EXPECT_NE(saved.Error.find("progress cannot be kept"), std::string::npos) << saved.Error;

        EXPECT_FALSE(fs::exists(folder / "save.dat.unreadable")) << c.Label << ": nothing is made beside it";
        EXPECT_FALSE(fs::exists(folder / "save.dat.tmp")) << c.Label;
        EXPECT_EQ(fs::status(folder / "save.dat").type(), before) << c.Label;
    }
}

// Load copies the damaged file aside and does not move it. The copy has to exist by the time the
// load returns, because the next save replaces save.dat.
TEST_F(SaveFileTest, UnreadableFileIsKeptAsideBeforeStartingFresh) {
    const std::vector<uint8_t> damaged = {0x00, 0x01, 0x00, 0x00, 0x00, 0xde, 0xad};
    WriteRaw(folder / "save.dat", damaged);
    game::LoadResult loaded = SaveFile(folder).Load();
    EXPECT_EQ(loaded.Status, LoadStatus::Unreadable);
    EXPECT_FALSE(loaded.Player);
    EXPECT_FALSE(loaded.Error.empty());
    EXPECT_TRUE(loaded.KeptAside);
    EXPECT_EQ(engine::ReadBinaryFile(folder / "save.dat.unreadable"), damaged);
    EXPECT_EQ(engine::ReadBinaryFile(folder / "save.dat"), damaged) << "the file itself stays until the next save";
}

TEST_F(SaveFileTest, HugeArrayLengthInASaveIsRefusedWithItsPlace) {
    PlayerData player = Player("English");
    // Three entries give the array record the length 3 that the pattern below looks for.
    player.History.resize(3, player.History[0]);
    std::vector<uint8_t> bytes = game::PlayerDataCodec::Encode(player);
    // The history's array record: BinaryArray, its id, one zero-based dimension of 3, elements of
    // a system class; its length becomes 0x70000003.
    const std::vector<uint8_t> record = {0x07, 0, 0, 0, 0, 0x00, 0x01, 0, 0, 0, 0x03, 0, 0, 0, 0x03};
    // Compares the record at offset i but skips bytes 1 to 4, the array's id, which the encoder
    // assigns.
    auto matches = [&](size_t i) {
        for (size_t k = 0; k < record.size(); ++k)
            if ((k < 1 || k > 4) && bytes[i + k] != record[k]) return false;
        return true;
    };
    // Stops at the first match. Without one, the offset ends where the record would run past the
    // data, and the assertion below fails before any byte is changed.
    size_t at = 0;
    while (at + record.size() <= bytes.size() && !matches(at)) ++at;
    ASSERT_LT(at + record.size(), bytes.size());
    // The length is little-endian at offsets 10 to 13, so offset 13 is its highest byte: 3 becomes
    // 0x70000003, which is 1879048195. The reader has to refuse that against the stream's size
    // before reserving memory for it.
    bytes[at + 13] = 0x70;
    WriteRaw(folder / "save.dat", bytes);

    game::LoadResult loaded = SaveFile(folder).Load();
    EXPECT_EQ(loaded.Status, LoadStatus::Unreadable);
    EXPECT_NE(loaded.Error.find("array of 1879048195 elements is larger than the stream (at byte "), std::string::npos)
        << loaded.Error;
    // The list refers to its array before the array's record comes, so the place is the record.
    EXPECT_NE(loaded.Error.find(", in array " + std::to_string(bytes[at + 1]) + ", length)"), std::string::npos)
        << loaded.Error;
}

// Bigger than any save can be: refused by its size before it is read, and kept aside by a
// copy the file system makes; the file itself stays as it was.
TEST_F(SaveFileTest, ASaveLargerThanTheBoundIsRefusedUnreadAndKeptAside) {
    std::vector<uint8_t> bytes = game::PlayerDataCodec::Encode(Player("English"));
    // One byte over the limit, 1048576 + 1, is the smallest size to be refused. The file still
    // begins with a complete record, so its content is not what the error names.
    bytes.resize(game::PlayerDataCodec::MaxFileBytes + 1, 0x0b);
    WriteRaw(folder / "save.dat", bytes);
    game::LoadResult loaded = SaveFile(folder).Load();
    EXPECT_EQ(loaded.Status, LoadStatus::Unreadable);
    EXPECT_EQ(loaded.Error, (folder / "save.dat").string() + " is 1048577 bytes, more than the 1048576 such a file may have");
    EXPECT_TRUE(loaded.KeptAside);
    EXPECT_EQ(engine::ReadBinaryFile(folder / "save.dat.unreadable"), bytes);
    EXPECT_EQ(engine::ReadBinaryFile(folder / "save.dat"), bytes);
}

// A run killed between writing save.dat.tmp and its rename leaves it behind; the next load
// removes it and reads save.dat as it is.
TEST_F(SaveFileTest, AStaleTemporaryFileIsRemovedAtLoad) {
    SaveFile save(folder);
    ASSERT_TRUE(save.Save(Player("Russian")).Ok);
    const auto before = engine::ReadBinaryFile(folder / "save.dat");
    // These bytes are no record, so the language checked below can only have come from save.dat.
    WriteRaw(folder / "save.dat.tmp", {0x00, 0x01, 0x02});
    game::LoadResult loaded = save.Load();
    ASSERT_EQ(loaded.Status, LoadStatus::Loaded) << loaded.Error;
    EXPECT_EQ(loaded.Player->Language, "Russian");
    EXPECT_FALSE(fs::exists(folder / "save.dat.tmp"));
    EXPECT_EQ(engine::ReadBinaryFile(folder / "save.dat"), before);
}

// An older copy is already there, and KeepAside must replace it. The save is a good one, which
// shows that the copying does not depend on the file being damaged.
TEST_F(SaveFileTest, KeepAsideCopiesTheFileAsItIs) {
    SaveFile save(folder);
    ASSERT_TRUE(save.Save(Player("English")).Ok);
    WriteRaw(folder / "save.dat.unreadable", {0x01});
    EXPECT_TRUE(save.KeepAside());
    EXPECT_EQ(engine::ReadBinaryFile(folder / "save.dat.unreadable"), engine::ReadBinaryFile(folder / "save.dat"));
}

TEST_F(SaveFileTest, ReadsAFileWrittenByDotNet) {
    const char* fixtures = std::getenv("RELAY_FIXTURES");
    // Checked before use, because a path cannot be built from a null pointer.
    ASSERT_NE(fixtures, nullptr);
    fs::create_directories(folder);
    fs::copy_file(fs::path(fixtures) / "nrbf" / "dotnet_layout.bin", folder / "save.dat");
    game::LoadResult loaded = SaveFile(folder).Load();
    ASSERT_EQ(loaded.Status, LoadStatus::Loaded) << loaded.Error;
    EXPECT_EQ(loaded.Player->History.size(), 2u);
    EXPECT_EQ(loaded.Player->Language, "Russian");
}

} // namespace
