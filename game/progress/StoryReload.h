#pragma once
// The live reload for authors (`relay --watch`): the story script and the term table are watched
// and read again off the main thread (StoryWatch). A reading that cannot be used leaves the last
// good story running and its fault shown over the game (ReloadFaultBanner) until the files are
// fixed; a good one is handed to the game, which takes it in whole within one frame.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Guid.h"
#include "game/progress/ReloadFaultBanner.h"
#include "game/progress/StoryWatch.h"
#include "game/story/Block.h"

namespace engine {
class GameObject;
}

namespace game {

class StoryReload {
public:
    // Watches `script` and `terms`; the fault banner is shown under `canvas`.
    StoryReload(const std::filesystem::path& script, const std::filesystem::path& terms, engine::GameObject& canvas);

    // A good reading that finished since the last call, without waiting; a broken one is
    // counted and shown, and gives nothing.
    std::optional<StoryReading> TakeGoodReading();
    // Blocks until a reading is ready for the next frame; false after `timeout`.
    bool WaitUntilReady(std::chrono::milliseconds timeout) { return watch.WaitUntilReady(timeout); }
    // Keeps the story taken out of play for one more reload: items being taken down this
    // frame still point into it.
    void Retire(std::map<engine::Guid, Block> blocks) { retiredBlocks = std::move(blocks); }

    // Readings taken in so far, good or broken, and the fault of the last one (empty when it
    // was good: the story in play is the newest).
    int Count() const { return count; }
    const std::string& Fault() const { return fault; }

private:
    void ShowFault(const std::string& newFault);

    StoryWatch watch;
    ReloadFaultBanner banner;
    std::map<engine::Guid, Block> retiredBlocks;
    int count = 0;
    std::string fault;
};

} // namespace game
