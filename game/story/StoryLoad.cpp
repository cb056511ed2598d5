#include "game/story/StoryLoad.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/WorkerThreads.h"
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

// Reads and parses the table into `result`; true when `useTable` took it, so steps can be timed.
bool LoadTable(const std::filesystem::path& termsFile, const StoryLoad::UseTable& useTable, StoryLoadResult& result) {
    engine::BoundedRead text = engine::ReadRegularFile(termsFile, engine::TermTable::MaxFileBytes);
    result.IsTermsRead = text.Bytes.has_value();
    if (!text.IsMissing) result.TermsReadFault = std::move(text.Error);
    if (!text.Bytes) return false;
    engine::TermTableResult parsed = engine::TermTable::Parse(std::move(*text.Bytes), termsFile.string());
    result.TermsFault = std::move(parsed.Error);
    result.TermsWarnings = std::move(parsed.Warnings);
    result.Terms = std::move(parsed.Table);
    return result.Terms && useTable(result.Terms);
}

// Reads the script's blocks, each handed to `onBlock` as it is finished; false when the file
// cannot be read or is broken (said in `result`).
bool ReadBlocks(const std::filesystem::path& scriptFile, StoryScript& script, StoryLoadResult& result,
                const std::function<void(Block&&)>& onBlock) {
    engine::BoundedRead read = engine::ReadRegularFile(scriptFile, StoryReader::MaxFileBytes);
    if (!read.IsMissing) result.ScriptReadFault = std::move(read.Error);
    if (!read.Bytes) return false;
    result.IsScriptRead = true;
    try {
        StoryReader::ReadUntimed(*read.Bytes, scriptFile.string(), script, onBlock);
        return true;
    } catch (const StoryError& error) {
        result.ScriptFault = error.what();
        return false;
    }
}

void Place(StoryScript& script, Block&& block, bool isTimed) {
    Block& placed = script.Blocks.emplace(block.Guid, std::move(block)).first->second;
    if (isTimed) placed.Retime();
}

// Without threads (the browser build): the table first, then the script, each block timed as it
// is read.
StoryLoadResult RunOnOneThread(const std::filesystem::path& scriptFile, const std::filesystem::path& termsFile,
                               const StoryLoad::UseTable& useTable) {
    StoryLoadResult result;
    result.IsTimed = LoadTable(termsFile, useTable, result);
    StoryScript script;
    if (ReadBlocks(scriptFile, script, result, [&](Block&& block) { Place(script, std::move(block), result.IsTimed); }))
        result.Script = std::move(script);
    else
        result.IsTimed = false;
    return result;
}

} // namespace

StoryLoadResult StoryLoad::Run(const std::filesystem::path& scriptFile, const std::filesystem::path& termsFile,
                               const UseTable& useTable) {
    if constexpr (!engine::HasWorkerThreads) return RunOnOneThread(scriptFile, termsFile, useTable);
    StoryLoadResult result;
    FinishedBlocks finished;
    // The reader fills the script but for its block table, which only the table's thread fills.
    StoryScript script;
    std::thread tableThread([&] {
        result.IsTimed = LoadTable(termsFile, useTable, result);
        for (std::vector<Block> batch = finished.Take(); !batch.empty(); batch = finished.Take())
            for (Block& block : batch) Place(script, std::move(block), result.IsTimed);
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

    bool isScriptGood = ReadBlocks(scriptFile, script, result, [&](Block&& block) { finished.Add(std::move(block)); });
    joined.Now();
    if (isScriptGood) result.Script = std::move(script);
    else result.IsTimed = false;
    return result;
}

} // namespace game
