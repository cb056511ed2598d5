// The default data folder: the XDG data home's "relay", and a save left in the folder earlier
// builds used (relaystory/relay) taken over without losing a file. Also where the programs look
// for their assets: beside them in a build folder, else the installed share/relay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "DataFolder.h"
#include "ProgramFolders.h"
#include "engine/io/FileIO.h"

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>; // file name -> contents

// Checks the choice of folders against real files in a temporary home. The data home rules are
// plain calls with the two variables passed in, so the process environment is not touched. The
// folder tests lay out an older and a current folder with Write, let the program choose, then
// compare its choice and note, and with Read what lies on disk afterwards.
struct DataHomeCase {
    const char* Xdg;
    const char* Home;
    const char* Expected;
};

TEST(DataHomeTest, FollowsTheXdgRules) {
    const DataHomeCase cases[] = {
        {"/x/data", "/home/p", "/x/data"},
        {"relative/data", "/home/p", "/home/p/.local/share"}, // a relative XDG_DATA_HOME is ignored
        {"", "/home/p", "/home/p/.local/share"},
        {nullptr, "/home/p", "/home/p/.local/share"},
        {nullptr, "", ""},
        {nullptr, nullptr, ""},
    };
    for (const DataHomeCase& c : cases)
        EXPECT_EQ(relay::DataHome(c.Xdg, c.Home), fs::path(c.Expected))
            << "XDG_DATA_HOME=" << (c.Xdg ? c.Xdg : "(unset)") << " HOME=" << (c.Home ? c.Home : "(unset)");
}

class DataFolderTest : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side out of each other's files, and the
    // removal clears what a broken-off run with the same id left.
    void SetUp() override {
        home = fs::temp_directory_path() / ("relay-data-folder-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
    }
    void TearDown() override { fs::remove_all(home); }

    // Creates the folder even when there are no files to write, so a case that needs the folder
    // absent must not call this.
    static void Write(const fs::path& folder, const Files& files) {
        fs::create_directories(folder);
        for (const auto& [name, text] : files) std::ofstream(folder / name, std::ios::binary) << text;
    }
    // A missing folder reads as no files, the same as an empty one, so tests that care about the
    // difference also ask whether the folder exists. A file that cannot be read shows up as "?"
    // and fails the comparison.
    static Files Read(const fs::path& folder) {
        Files files;
        if (!fs::is_directory(folder)) return files;
        for (const auto& entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = engine::ReadTextFile(entry.path()).value_or("?");
        return files;
    }
    fs::path Current() const { return home / "relay"; }
    fs::path Older() const { return home / "relaystory" / "relay"; }

    fs::path home;
};

TEST_F(DataFolderTest, AFirstStartUsesTheNewFolderAndTouchesNothing) {
    relay::DataFolderChoice choice = relay::ChooseDataFolder(home);
    EXPECT_EQ(choice.Folder, Current());
    EXPECT_EQ(choice.Note, "");
    // Choosing must not create the new folder either: the home stays empty.
    EXPECT_TRUE(fs::is_empty(home));
}

// In the second row save.dat moves over, but window.json exists on both sides: the current folder
// keeps "new" and the older one keeps "old", so relaystory must still be there at the end.
TEST_F(DataFolderTest, TheOlderFoldersFilesMoveInWithTheSave) {
    struct Case {
        const char* Name;
        Files OlderFiles;
        Files CurrentFiles;      // none: the new folder does not exist
        Files ExpectedCurrent;
        Files ExpectedLeftOlder; // what stays where it was
    };
    const Case cases[] = {
        {"no new folder yet", {{"save.dat", "progress"}, {"window.json", "{}"}, {"analytics-outbox.jsonl", "e"}},
         {}, {{"save.dat", "progress"}, {"window.json", "{}"}, {"analytics-outbox.jsonl", "e"}}, {}},
        {"the new folder has a window but no save", {{"save.dat", "progress"}, {"window.json", "old"}},
         {{"window.json", "new"}}, {{"save.dat", "progress"}, {"window.json", "new"}}, {{"window.json", "old"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Takes away the home itself, so no file of the previous row counts in this one; Write
        // makes the parent folders again.
        fs::remove_all(home);
        Write(Older(), c.OlderFiles);
        if (!c.CurrentFiles.empty()) Write(Current(), c.CurrentFiles);
        relay::DataFolderChoice choice = relay::ChooseDataFolder(home);
        EXPECT_EQ(choice.Folder, Current());
        EXPECT_NE(choice.Note.find("moved"), std::string::npos) << choice.Note;
        EXPECT_EQ(Read(Current()), c.ExpectedCurrent);
        EXPECT_EQ(Read(Older()), c.ExpectedLeftOlder);
        // Checks the parent folder, not just relaystory/relay: it is there exactly when the row
        // leaves files behind.
        EXPECT_EQ(fs::exists(home / "relaystory"), !c.ExpectedLeftOlder.empty()) << "an emptied older folder goes";
    }
}

// With a save on both sides nothing is merged, and the empty note shows that no move is reported.
TEST_F(DataFolderTest, ASaveInTheNewFolderWinsAndTheOlderOneIsLeftAlone) {
    Write(Current(), {{"save.dat", "new"}});
    Write(Older(), {{"save.dat", "old"}});
    relay::DataFolderChoice choice = relay::ChooseDataFolder(home);
    EXPECT_EQ(choice.Folder, Current());
    EXPECT_EQ(choice.Note, "");
    EXPECT_EQ(Read(Older()), (Files{{"save.dat", "old"}}));
}

TEST_F(DataFolderTest, WhenTheSaveCannotMoveTheOlderFolderIsUsedWhereItIs) {
    Write(Older(), {{"save.dat", "progress"}});
    // A regular file named relay takes the path, so no directory can be made there and the move
    // has to fail.
    std::ofstream(Current()) << "a file where the folder would be";
    relay::DataFolderChoice choice = relay::ChooseDataFolder(home);
    EXPECT_EQ(choice.Folder, Older());
    EXPECT_NE(choice.Note.find("stays in"), std::string::npos) << choice.Note;
    EXPECT_EQ(Read(Older()), (Files{{"save.dat", "progress"}}));
}

// The neighbour other-game keeps relaystory from being empty, so only the relay folder inside it
// may go, even though the move itself succeeds.
TEST_F(DataFolderTest, OtherFoldersOfTheOlderOrganisationStay) {
    Write(Older(), {{"save.dat", "progress"}});
    Write(home / "relaystory" / "other-game", {{"save.dat", "theirs"}});
    EXPECT_EQ(relay::ChooseDataFolder(home).Folder, Current());
    EXPECT_EQ(Read(home / "relaystory" / "other-game"), (Files{{"save.dat", "theirs"}}));
    EXPECT_FALSE(fs::exists(Older()));
}

TEST_F(DataFolderTest, AssetsBesideTheProgramWinOverTheInstalledOnes) {
    fs::create_directories(home / "bin");
    // share/relay is never created here: the installed path is the answer whenever no assets
    // folder lies beside the program, whether or not it exists.
    EXPECT_EQ(relay::DefaultAssetFolder(home / "bin"), home / "share" / "relay") << "the installed layout";
    fs::create_directories(home / "bin" / "assets");
    EXPECT_EQ(relay::DefaultAssetFolder(home / "bin"), home / "bin" / "assets") << "a build folder";
}

} // namespace
