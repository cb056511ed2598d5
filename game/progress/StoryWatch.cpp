#include "game/progress/StoryWatch.h"

#include "engine/platform/FileIO.h"
#include "game/story/StoryError.h"
#include "game/story/StoryReader.h"

namespace game {

namespace {
// The last few bytes written may arrive after the first event: the wait for quiet is bounded so
// a file written without pause is still read within a second.
constexpr std::chrono::milliseconds LongestSettle{300};
} // namespace

StoryWatch::StoryWatch(std::filesystem::path storyFile, std::filesystem::path termsFile, bool isPollingForced)
    : story(std::move(storyFile)), terms(std::move(termsFile)), watcher({story, terms}, isPollingForced) {
    // The bytes the game has just loaded are the ones a change is measured against.
    storyBytes = engine::ReadTextFile(story).value_or("");
    termsBytes = engine::ReadTextFile(terms).value_or("");
    thread = std::thread([this] { Watch(); });
}

StoryWatch::~StoryWatch() {
    {
        std::lock_guard lock(mutex);
        isStopping = true;
    }
    watcher.Interrupt();
    thread.join();
}

std::optional<StoryReading> StoryWatch::Take() {
    std::lock_guard lock(mutex);
    std::optional<StoryReading> taken = std::move(ready);
    ready.reset();
    return taken;
}

bool StoryWatch::WaitUntilReady(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return isReadyChanged.wait_for(lock, timeout, [this] { return ready.has_value(); });
}

void StoryWatch::Watch() {
    while (true) {
        std::vector<std::filesystem::path> changed = watcher.Wait(std::chrono::seconds(5));
        {
            std::lock_guard lock(mutex);
            if (isStopping) return;
        }
        if (changed.empty()) continue;
        LetWritesSettle();
        if (!HaveFilesChanged()) continue;
        StoryReading reading = Read(story, terms);
        std::lock_guard lock(mutex);
        if (isStopping) return;
        ready = std::move(reading); // a reading not yet taken gives way to the newer one
        isReadyChanged.notify_all();
    }
}

void StoryWatch::LetWritesSettle() {
    auto deadline = std::chrono::steady_clock::now() + LongestSettle;
    while (std::chrono::steady_clock::now() < deadline && !watcher.Wait(SettleTime).empty()) {
    }
}

bool StoryWatch::HaveFilesChanged() {
    std::string storyNow = engine::ReadTextFile(story).value_or("");
    std::string termsNow = engine::ReadTextFile(terms).value_or("");
    if (storyNow == storyBytes && termsNow == termsBytes) return false;
    storyBytes = std::move(storyNow);
    termsBytes = std::move(termsNow);
    return true;
}

StoryReading StoryWatch::Read(const std::filesystem::path& storyFile, const std::filesystem::path& termsFile) {
    StoryReading reading;
    std::optional<std::string> termsText = engine::ReadTextFile(termsFile);
    if (!termsText) {
        reading.Fault = termsFile.string() + ": cannot read the term table";
        return reading;
    }
    engine::TermTableResult table = engine::TermTable::Parse(std::move(*termsText), termsFile.string());
    if (!table.Table) {
        reading.Fault = table.Error;
        return reading;
    }
    std::optional<std::string> script = engine::ReadTextFile(storyFile);
    if (!script) {
        reading.Fault = storyFile.string() + ": cannot read the story script";
        return reading;
    }
    try {
        reading.Script = StoryReader::ReadWithReviewBlocks(*script, storyFile.string());
    } catch (const StoryError& error) {
        reading.Fault = error.what();
        return reading;
    }
    if (reading.Script->MainBlock.IsEmpty()) {
        reading.Script.reset();
        reading.Fault = storyFile.string() + ": the story script has no block";
        return reading;
    }
    reading.Terms = std::move(table.Table);
    return reading;
}

} // namespace game
