// Save files against a real BinaryFormatter (Mono's): the files it wrote, kept in
// fixtures/nrbf/mono, read into the records it was given; and, where Mono is installed, our
// save file read back by BinaryFormatter into a PlayerData with the same fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/io/FileIO.h"
#include "engine/serialization/NrbfReader.h"
#include "game/progress/PlayerDataCodec.h"
#include "game/progress/SaveFile.h"

namespace {

namespace fs = std::filesystem;
using engine::Guid;
using game::PlayerData;

// The text must be a well-formed GUID, because the parse result is dereferenced without a check.
Guid G(const char* text) { return *Guid::Parse(text); }

// RELAY_FIXTURES must be set in the environment before these tests run; getenv gives null
// otherwise, and a path cannot be built from null.
fs::path MonoFixtures() { return fs::path(std::getenv("RELAY_FIXTURES")) / "nrbf" / "mono"; }

// ASSERT macros need a function returning void, so a missing file is recorded as a failure here
// and the caller goes on with an empty vector.
std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::optional<std::vector<uint8_t>> bytes = engine::ReadBinaryFile(MonoFixtures() / name);
    EXPECT_TRUE(bytes) << "missing fixture " << name;
    return bytes.value_or(std::vector<uint8_t>{});
}

// The records SaveFiles.cs writes, as our reader must see them.
struct MonoFile {
    // Both the file's name inside a folder and the label in failure traces; the same names serve
    // the kept fixtures and freshly written files.
    const char* Name;
    PlayerData Expected;
};

PlayerData LocalRecord() {
    PlayerData player;
    player.SetBeginTime(636188256000000000); // written with the Local kind
    player.CurrentIndex = 3;
    // A tick is 100 ns, so this is 2.517 seconds.
    player.TimeDelta = 25'170'000;
    player.IsWait = true;
    player.History = {G("0f8fad5b-d9cb-469f-a165-70867728950e"), G("7c9e6679-7425-40de-944b-e07fc1f90ae7"),
                      G("c56a4180-65aa-42ec-a945-5fd21dec0538")};
    player.IsMusicEnabled = false;
    player.ScrollToItem = 7;
    // Cyrillic letters take two bytes each in UTF-8, so a reader that mixed up characters and
    // bytes would fail here.
    player.Language = "Русский";
    player.BlockAfterReview = G("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    return player;
}

PlayerData UtcRecord() {
    PlayerData player;
    player.IsReaTime = true;
    player.SetBeginTime(1234567890123); // written with the Utc kind
    // One millisecond below zero: a negative delta has to keep its sign through the signed 64-bit
    // field.
    player.TimeDelta = -10'000;
    player.History = {G("ffffffff-8000-7fff-0001-fedcba987654")};
    player.IsSoundEnabled = false;
    // Zero is set explicitly to tell a stored 0 from the -1 that stands for no scroll target after
    // a repair.
    player.ScrollToItem = 0;
    player.Language = "English";
    return player;
}

// Built on the first call and then shared, so the records are made once however many tests walk
// the list.
const std::vector<MonoFile>& MonoFiles() {
    static const std::vector<MonoFile> files = {
        {"default.bin", PlayerData()}, // DateTime.MaxValue, a null Language, an empty list
        {"local.bin", LocalRecord()},  // three entries in an array of four
        {"utc.bin", UtcRecord()},      // one entry in an array of ten
    };
    return files;
}

// Reads each file of MonoFiles from the folder and compares the whole record. A failed ASSERT
// leaves this helper at once, so files after the first unreadable one are not looked at, though
// the calling test carries on.
void ExpectRecordsRead(const fs::path& folder) {
    for (const MonoFile& file : MonoFiles()) {
        SCOPED_TRACE(file.Name);
        std::optional<std::vector<uint8_t>> bytes = engine::ReadBinaryFile(folder / file.Name);
        ASSERT_TRUE(bytes);
        game::PlayerDataDecodeResult decoded = game::PlayerDataCodec::Decode(*bytes);
        ASSERT_TRUE(decoded.Player) << decoded.Error;
        EXPECT_EQ(*decoded.Player, file.Expected);
    }
}

TEST(MonoSaveFile, EveryFileMonoWroteReadsAsItsRecord) { ExpectRecordsRead(MonoFixtures()); }

// Guards the fixtures: what makes them worth having is where .NET's layout differs from ours.
TEST(MonoSaveFile, FixturesHoldWhatBinaryFormatterDoesDifferently) {
    // ItemsLength is the length of the list's backing array, not the number of entries: local.bin
    // has 3 entries in 4 slots, utc.bin 1 entry in 10.
    struct Case {
        const char* Name;
        uint64_t Kind; // the top two bits of beginTime
        size_t ItemsLength;
        bool LanguageIsNull;
    };
    const Case cases[] = {
        {"default.bin", 0, 0, true},
        {"local.bin", 2, 4, false},
        {"utc.bin", 1, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> bytes = ReadFixture(c.Name);
        // The raw graph is inspected rather than a decoded PlayerData, since decoding drops the
        // kind bits, the spare slots and the difference between a null and an empty Language.
        engine::NrbfReadResult read = engine::NrbfReader::Read(bytes);
        ASSERT_TRUE(read.Graph) << read.Error;
        const engine::NrbfObject& root = *read.Graph->Root();
        EXPECT_EQ(root.Library, game::PlayerDataCodec::DefaultLibrary);
        const engine::NrbfValue* beginTime = root.FindMember("beginTime");
        const engine::NrbfValue* history = root.FindMember("History");
        const engine::NrbfValue* language = root.FindMember("Language");
        // The members are looked up by name and may be absent, so the pointers are checked before
        // the lines below dereference them.
        ASSERT_TRUE(beginTime && history && history->Object() && language);
        // .NET keeps the kind above the 62 bits of ticks: 0 is Unspecified, 1 is Utc and 2 is
        // Local.
        EXPECT_EQ(beginTime->Bits() >> 62, c.Kind);
        const engine::NrbfObject& list = *history->Object();
        EXPECT_EQ(list.ClassName, game::PlayerDataCodec::GuidListClassName);
        const engine::NrbfValue* items = list.FindMember("_items");
        ASSERT_TRUE(items && items->Object());
        EXPECT_EQ(items->Object()->Elements.size(), c.ItemsLength);
        EXPECT_EQ(language->IsNull(), c.LanguageIsNull);
    }
}

TEST(MonoSaveFile, SaveFileLoadsAFileMonoWrote) {
    // The process id keeps test processes running side by side out of each other's folder; the
    // removal below clears leftovers from an earlier process that had the same id.
    fs::path folder = fs::temp_directory_path() / ("relay-mono-load-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The fixture has to take the name SaveFile looks for, as Load is given only a folder.
    fs::copy_file(MonoFixtures() / "local.bin", folder / game::SaveFile::FileName);
    game::LoadResult loaded = game::SaveFile(folder).Load();
    // Removed before the assertions, so that a failing ASSERT does not leave the folder behind.
    fs::remove_all(folder);
    ASSERT_EQ(loaded.Status, game::LoadStatus::Loaded) << loaded.Error;
    EXPECT_EQ(*loaded.Player, LocalRecord());
}

// --- with Mono installed -----------------------------------------------------------------

struct Output {
    // Stays -1 when the command could not be started or did not exit by itself, so a check for 0
    // fails in those cases too.
    int Status = -1;
    std::string Text;
};

// The command lines are built from the test's own paths, so a shell is safe here.
Output RunCommand(const std::string& command) {
    Output out;
    // popen captures standard output alone; the redirection adds error output, so compiler and
    // runtime messages reach the failure text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    // Reads until fread returns 0 and appends by count, so zero bytes are kept. The pipe is
    // drained before pclose, which waits for the command to end.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.Text.append(buffer, n);
    int status = pclose(pipe);
    // A command killed by a signal has no exit code, and WEXITSTATUS means something only after
    // WIFEXITED.
    out.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// "command -v" is answered by the shell itself and exits with 0 when it finds the program, so the
// program is not started.
bool OnPath(const char* program) { return RunCommand(std::string("command -v ") + program).Status == 0; }

// Turns printed name=value lines into a map. The split is at the first '=', so a value may contain
// more of them; lines without one are skipped, and the last of two equal names wins.
std::map<std::string, std::string> Fields(const std::string& printed) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

// Builds SaveFiles.cs once for the suite; the assembly is named like the game's so that
// BinaryFormatter finds PlayerData in the library our files name.
class MonoSaveFileWithMono : public testing::Test {
protected:
    // Leaves folder null when a tool is missing, which SetUp takes as the sign to skip. A failed
    // build is kept in buildError instead, so that each test reports it as a failure and not as a
    // skip.
    static void SetUpTestSuite() {
        if (!OnPath("mono") || !OnPath("mcs")) return;
        folder = new fs::path(fs::temp_directory_path() / ("relay-mono-" + std::to_string(::getpid())));
        fs::remove_all(*folder);
        fs::create_directories(*folder);
        // Program() dereferences folder, so this must come after folder is set.
        Output built = RunCommand("mcs -out:" + Program() + " " + (MonoFixtures() / "SaveFiles.cs").string());
        if (built.Status != 0) buildError = new std::string(built.Text);
    }
    // Also runs when the tests were skipped; deleting null does nothing. The pointers are reset so
    // that a repeated run in the same process starts from the same state.
    static void TearDownTestSuite() {
        if (folder != nullptr) fs::remove_all(*folder);
        delete folder;
        delete buildError;
        folder = nullptr;
        buildError = nullptr;
    }
    // A skip or a fatal failure here keeps GoogleTest from running the test body, so the bodies
    // may rely on folder and on a built program.
    void SetUp() override {
        if (folder == nullptr) GTEST_SKIP() << "mono and mcs are not on PATH";
        ASSERT_EQ(buildError, nullptr) << *buildError;
    }

    static std::string Program() { return (*folder / "Assembly-CSharp.exe").string(); }
    static Output Mono(const std::string& args) { return RunCommand("mono " + Program() + " " + args); }

    // Static because they outlive the single tests: GoogleTest makes a new fixture object for each
    // one.
    static inline fs::path* folder = nullptr;
    static inline std::string* buildError = nullptr;
};

TEST_F(MonoSaveFileWithMono, BinaryFormatterReadsOurSaveFileIntoPlayerData) {
    PlayerData player;
    // Most fields get a value other than their default, so a field lost on the way shows up as a
    // difference.
    player.IsReaTime = true;
    player.SetBeginTime(636188256000000000);
    player.CurrentIndex = 12;
    player.TimeDelta = 47'110'000;
    player.IsWait = true;
    player.History = {G("0f8fad5b-d9cb-469f-a165-70867728950e"), G("ffffffff-8000-7fff-0001-fedcba987654"),
                      G("c56a4180-65aa-42ec-a945-5fd21dec0538")};
    player.IsMusicEnabled = false;
    player.ScrollToItem = 5;
    player.Language = "Русский";
    player.BlockAfterReview = G("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    ASSERT_TRUE(game::SaveFile(*folder).Save(player).Ok);

    // The program prints the record it deserialized, one field to a line, for Fields to split.
    Output read = Mono("read " + (*folder / game::SaveFile::FileName).string());
    ASSERT_EQ(read.Status, 0) << read.Text;
    std::map<std::string, std::string> fields = Fields(read.Text);
    // Kind is Unspecified because our writer leaves the kind bits at 0. IsSoundEnabled was not set
    // above and shows the default. Language.Utf8 repeats the string as hex, 7 letters in 14 bytes,
    // so the text can be judged apart from the console's encoding.
    const std::map<std::string, std::string> expected = {
        {"IsReaTime", "True"},
        {"beginTime.Ticks", "636188256000000000"},
        {"beginTime.Kind", "Unspecified"},
        {"CurrentIndex", "12"},
        {"TimeDelta.Ticks", "47110000"},
        {"IsWait", "True"},
        {"History", "0f8fad5b-d9cb-469f-a165-70867728950e,ffffffff-8000-7fff-0001-fedcba987654,"
                    "c56a4180-65aa-42ec-a945-5fd21dec0538"},
        {"History.Count", "3"},
        {"IsMusicEnabled", "False"},
        {"IsSoundEnabled", "True"},
        {"ScrollToItem", "5"},
        {"Language", "\"Русский\""},
        {"Language.Utf8", "D0-A0-D1-83-D1-81-D1-81-D0-BA-D0-B8-D0-B9"},
        {"BlockAfterReview", "7c9e6679-7425-40de-944b-e07fc1f90ae7"},
    };
    // Indexing a missing name yields an empty string, which differs from every value expected
    // here, so an absent line fails under its own name. Extra printed fields are ignored.
    for (const auto& [name, value] : expected) EXPECT_EQ(fields[name], value) << name;
}

TEST_F(MonoSaveFileWithMono, FilesMonoWritesNowReadAsTheirRecords) {
    // A folder of its own inside the suite's, so these files do not mix with the save file another
    // test puts there.
    fs::path written = *folder / "written";
    Output write = Mono("write " + written.string());
    ASSERT_EQ(write.Status, 0) << write.Text;
    // The same comparison as for the kept fixtures, now against the output of the installed Mono.
    ExpectRecordsRead(written);
}

} // namespace
