/*
 * Sorts each finished reading into good, which is returned and hides the banner, or broken, which
 * only updates the fault.
 */
#include "game/progress/StoryReload.h"

#include <cstdio>

namespace game {

StoryReload::StoryReload(const std::filesystem::path& script, const std::filesystem::path& terms,
                         engine::GameObject& canvas)
    : watch(script, terms), banner(&canvas) {}

std::optional<StoryReading> StoryReload::TakeGoodReading() {
    std::optional<StoryReading> reading = watch.Take();
    if (!reading) return std::nullopt;
    ++count;
    if (!reading->Fault.empty()) {
        ShowFault(reading->Fault);
        return std::nullopt;
    }
    // The previous reading's fault is still held here, so only the first good reading after a
    // broken one prints this.
    if (!fault.empty()) std::fprintf(stderr, "relay: the story reads well again\n");
    fault.clear();
    banner.Hide();
    return reading;
}

void StoryReload::ShowFault(const std::string& newFault) {
    if (newFault != fault) std::fprintf(stderr, "relay: %s (the last good story runs on)\n", newFault.c_str());
    fault = newFault;
    banner.Show(newFault);
}

} // namespace game
