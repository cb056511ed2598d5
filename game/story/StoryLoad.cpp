#include "game/story/StoryLoad.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/io/FileIO.h"
#include "game/story/StoryError.h"
#include "game/story/StoryReader.h"

namespace game {

namespace {

// Blocks the reader has finished, for the thread that puts them in the script and times them.
// The reader wakes that thread only every few dozen blocks: a wake-up per block would cost the
// reader more than the timing.
class FinishedBlocks {
public:
    static constexpr size_t WakeEvery = 64;

    void Add(Block&& block) {
        std::lock_guard lock(mutex);
        blocks.push_back(std::move(block));
        if (blocks.size() >= WakeEvery) isChanged.notify_one();
    }

    void Close() {
        std::lock_guard lock(mutex);
        isClosed = true;
        isChanged.notify_one();
    }

    // The blocks added since the last call; empty once closed and all taken.
    std::vector<Block> Take() {
        std::unique_lock lock(mutex);
        isChanged.wait(lock, [this] { return isClosed || blocks.size() >= WakeEvery; });
        return std::exchange(blocks, {});
    }

private:
    std::mutex mutex;
    std::condition_variable isChanged;
    std::vector<Block> blocks;
    bool isClosed = false;
};

} // namespace

StoryLoadResult StoryLoad::Run(const std::filesystem::path& scriptFile, const std::filesystem::path& termsFile,
                               const UseTable& useTable) {
    StoryLoadResult result;
    FinishedBlocks finished;
    // The reader fills the script but for its block table, which only the table's thread fills.
    StoryScript script;
    std::thread tableThread([&] {
        auto loadTable = [&] {
            engine::BoundedRead text = engine::ReadRegularFile(termsFile, engine::TermTable::MaxFileBytes);
            result.IsTermsRead = text.Bytes.has_value();
            if (!text.IsMissing) result.TermsReadFault = std::move(text.Error);
            if (!text.Bytes) return false;
            engine::TermTableResult parsed = engine::TermTable::Parse(std::move(*text.Bytes), termsFile.string());
            result.TermsFault = std::move(parsed.Error);
            result.TermsWarnings = std::move(parsed.Warnings);
            result.Terms = std::move(parsed.Table);
            return result.Terms && useTable(result.Terms);
        };
        result.IsTimed = loadTable();
        for (std::vector<Block> batch = finished.Take(); !batch.empty(); batch = finished.Take()) {
            for (Block& block : batch) {
                Block& placed = script.Blocks.emplace(block.Guid, std::move(block)).first->second;
                if (result.IsTimed) placed.Retime();
            }
        }
    });

    // However this function is left, that thread is told the reader is done and waited for
    // before `script`, whose blocks it may be timing, goes away.
    struct Joined {
        FinishedBlocks& Blocks;
        std::thread& Thread;
        void Now() {
            Blocks.Close();
            if (Thread.joinable()) Thread.join();
        }
        ~Joined() { Now(); }
    } joined{finished, tableThread};

    bool isScriptGood = false;
    engine::BoundedRead scriptRead = engine::ReadRegularFile(scriptFile, StoryReader::MaxFileBytes);
    if (!scriptRead.IsMissing) result.ScriptReadFault = std::move(scriptRead.Error);
    if (std::optional<std::string>& bytes = scriptRead.Bytes) {
        result.IsScriptRead = true;
        try {
            StoryReader::ReadUntimed(*bytes, scriptFile.string(), script, [&](Block&& block) { finished.Add(std::move(block)); });
            isScriptGood = true;
        } catch (const StoryError& error) {
            result.ScriptFault = error.what();
        }
    }
    joined.Now();
    if (isScriptGood) result.Script = std::move(script);
    else result.IsTimed = false;
    return result;
}

} // namespace game
