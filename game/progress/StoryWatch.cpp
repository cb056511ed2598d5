#include "game/progress/StoryWatch.h"

#include "engine/io/FileIO.h"
#include "game/story/StoryLoad.h"
#include "game/story/StoryReader.h"

namespace game {

namespace {
// The last few bytes written may arrive after the first event: the wait for quiet is bounded so
// a file written without pause is still read within a second.
constexpr std::chrono::milliseconds LongestSettle{300};

// As StoryLoad reads them: a file swapped for a pipe or a device neither blocks nor floods the
// watch; it reads as nothing, and the load that follows says why.
std::string BytesOf(const std::filesystem::path& file, size_t maxBytes) {
    return engine::ReadRegularFile(file, maxBytes).Bytes.value_or("");
}
} // namespace

StoryWatch::StoryWatch(std::filesystem::path storyFile, std::filesystem::path termsFile, bool isPollingForced)
    : story(std::move(storyFile)), terms(std::move(termsFile)), watcher({story, terms}, isPollingForced) {
    // The bytes the game has just loaded are the ones a change is measured against.
    storyBytes = BytesOf(story, StoryReader::MaxFileBytes);
    termsBytes = BytesOf(terms, engine::TermTable::MaxFileBytes);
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
    std::string storyNow = BytesOf(story, StoryReader::MaxFileBytes);
    std::string termsNow = BytesOf(terms, engine::TermTable::MaxFileBytes);
    if (storyNow == storyBytes && termsNow == termsBytes) return false;
    storyBytes = std::move(storyNow);
    termsBytes = std::move(termsNow);
    return true;
}

StoryReading StoryWatch::Read(const std::filesystem::path& storyFile, const std::filesystem::path& termsFile) {
    // The game installs the table and times the steps itself when it takes the reading.
    StoryLoadResult loaded =
        StoryLoad::Run(storyFile, termsFile, [](std::optional<engine::TermTable>&) { return false; });
    StoryReading reading;
    if (!loaded.IsTermsRead)
        reading.Fault = loaded.TermsReadFault.empty() ? termsFile.string() + ": cannot read the term table" : loaded.TermsReadFault;
    else if (!loaded.Terms) reading.Fault = loaded.TermsFault;
    else if (!loaded.IsScriptRead)
        reading.Fault = loaded.ScriptReadFault.empty() ? storyFile.string() + ": cannot read the story script" : loaded.ScriptReadFault;
    else if (!loaded.Script) reading.Fault = loaded.ScriptFault;
    else if (loaded.Script->MainBlock.IsEmpty()) reading.Fault = storyFile.string() + ": the story script has no block";
    if (!reading.Fault.empty()) return reading;
    reading.Script = std::move(loaded.Script);
    reading.Terms = std::move(loaded.Terms);
    return reading;
}

} // namespace game
