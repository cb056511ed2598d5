// Saves written on their own thread: the newest record is the one on disk once flushed, each
// write's result comes back (a failure too, the last good file kept), and the answers log goes
// with the save it belongs to.
#include "game/progress/SaveWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/io/FileIO.h"
#include "game/progress/AnswerLog.h"

namespace {

namespace fs = std::filesystem;
using engine::Guid;

// Adding 10 keeps the ending at two digits, so the last group has the twelve digits a GUID needs.
// This holds for n from 0 to 89; 90 would give a thirteenth digit.
Guid G(int n) { return *Guid::Parse("40000000-0000-4000-8000-0000000000" + std::to_string(10 + n)); }

class SaveWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("relay-save-writer-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        engine::SetWriteFaultForTesting("");
        fs::remove_all(folder);
    }
    // The number of entries tells records apart: a loaded history of 30 entries is record 30.
    static game::PlayerData Record(int entries) {
        game::PlayerData p;
        for (int i = 0; i < entries; ++i) p.History.push_back(G(i));
        p.Language = "English";
        return p;
    }
    fs::path folder;
};

TEST_F(SaveWriterTest, TheNewestRecordIsOnDiskOnceFlushedAndEveryWriteReports) {
    game::SaveWriter writer(folder);
    // Record n goes with n - 1 answers, so the last submission has 30 entries and 29 answers. The
    // log still loads 30 elements, one for each history entry.
    for (int n = 1; n <= 30; ++n) writer.Submit(Record(n), std::vector<int>(static_cast<size_t>(n - 1), 2));
    writer.Flush();
    int reported = 0;
    // Results are taken until none is left. Their number depends on how many records were replaced
    // while waiting, so only its bounds are checked.
    while (std::optional<game::SaveResult> result = writer.TakeResult()) {
        EXPECT_TRUE(result->Ok) << result->Error;
        ++reported;
    }
    EXPECT_GE(reported, 1);
    EXPECT_LE(reported, 30) << "saves not yet started are replaced by newer ones";
    game::LoadResult loaded = game::SaveFile(folder).Load();
    ASSERT_TRUE(loaded.Player);
    EXPECT_EQ(loaded.Player->History.size(), 30u);
    EXPECT_EQ(game::AnswerLog(folder).Load(loaded.Player->History).size(), 30u);
}

TEST_F(SaveWriterTest, AFailedWriteReportsAndKeepsTheLastGoodFile) {
    game::SaveWriter writer(folder);
    writer.Submit(Record(3), {1, 1});
    writer.Flush();
    // Takes the first write's result out of the queue, so that the next one taken belongs to the
    // failed write.
    ASSERT_TRUE(writer.TakeResult()->Ok);
    std::optional<std::string> good = engine::ReadTextFile(folder / game::SaveFile::FileName);
    // Armed only after the flush, when the first write is over and cannot be hit by it.
    engine::SetWriteFaultForTesting("write");
    writer.Submit(Record(5), {1, 1, 1, 1});
    writer.Flush();
    std::optional<game::SaveResult> failed = writer.TakeResult();
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->Ok);
    EXPECT_EQ(failed->Failure, game::SaveFailure::NoSpace);
    EXPECT_EQ(engine::ReadTextFile(folder / game::SaveFile::FileName), good);
}

} // namespace
