#include "game/story/StoryLoad.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/platform/FileIO.h"
#include "game/story/StoryError.h"
#include "game/story/StoryReader.h"

namespace game {

namespace {

// Blocks the reader has finished, for the thread that times them. The reader wakes that thread
// only every few dozen blocks: a wake-up per block would cost the reader more than the timing.
class FinishedBlocks {
public:
    static constexpr size_t WakeEvery = 64;

    void Add(Block& block) {
        std::lock_guard lock(mutex);
        blocks.push_back(&block);
        if (blocks.size() - taken >= WakeEvery) isChanged.notify_one();
    }

    void Close() {
        std::lock_guard lock(mutex);
        isClosed = true;
        isChanged.notify_one();
    }

    // The blocks added since the last call; empty once closed and all taken.
    std::vector<Block*> Take() {
        std::unique_lock lock(mutex);
        isChanged.wait(lock, [this] { return isClosed || blocks.size() - taken >= WakeEvery; });
        std::vector<Block*> batch(blocks.begin() + static_cast<ptrdiff_t>(taken), blocks.end());
        taken = blocks.size();
        return batch;
    }

private:
    std::mutex mutex;
    std::condition_variable isChanged;
    std::vector<Block*> blocks;
    size_t taken = 0;
    bool isClosed = false;
};

} // namespace

StoryLoadResult StoryLoad::Run(const std::filesystem::path& scriptFile, const std::filesystem::path& termsFile,
                               const UseTable& useTable) {
    StoryLoadResult result;
    FinishedBlocks finished;
    std::thread tableThread([&] {
        std::optional<std::string> text = engine::ReadTextFile(termsFile);
        result.IsTermsRead = text.has_value();
        if (!text) return;
        engine::TermTableResult parsed = engine::TermTable::Parse(std::move(*text), termsFile.string());
        result.TermsFault = std::move(parsed.Error);
        result.Terms = std::move(parsed.Table);
        if (!result.Terms || !useTable(result.Terms)) return;
        result.IsTimed = true;
        for (std::vector<Block*> batch = finished.Take(); !batch.empty(); batch = finished.Take())
            for (Block* block : batch) block->Retime();
    });

    // The script is kept here, not in the reader, so that no block the other thread may be
    // timing goes away before that thread is done.
    StoryScript script;
    bool isScriptGood = false;
    if (std::optional<std::string> bytes = engine::ReadTextFile(scriptFile)) {
        result.IsScriptRead = true;
        try {
            StoryReader::ReadUntimed(*bytes, scriptFile.string(), script, [&](Block& block) { finished.Add(block); });
            isScriptGood = true;
        } catch (const StoryError& error) {
            result.ScriptFault = error.what();
        }
    }
    finished.Close();
    tableThread.join();
    if (isScriptGood) result.Script = std::move(script);
    return result;
}

} // namespace game
