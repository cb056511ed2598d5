// Game's live reload for authors (`relay --watch`): the story script and the term table are
// watched and read again off the main thread (StoryWatch); a frame takes the new story in whole
// — the term table, the blocks timed in the current language, the player's history fitted with
// the repair rule, the feed rebuilt — and the story goes on. A story that cannot be used leaves
// the last good one running and its fault shown over the game until the files are fixed.
#include <algorithm>
#include <cstdio>

#include "engine/core/Application.h"
#include "engine/core/Resources.h"
#include "engine/localization/Localization.h"
#include "game/app/Game.h"
#include "game/progress/ReloadFaultBanner.h"
#include "game/progress/StoryWatch.h"

namespace game {

void Game::StartStoryWatch() {
    if (WatchedTerms.empty() || storyWatch) return;
    storyWatch = std::make_unique<StoryWatch>(engine::Resources::PathOf("data"), WatchedTerms);
    faultBanner = std::make_unique<ReloadFaultBanner>(gameObject());
}

bool Game::WaitForStoryReload(std::chrono::milliseconds timeout) {
    return storyWatch && storyWatch->WaitUntilReady(timeout);
}

void Game::TakeReloadedStory() {
    if (!storyWatch) return;
    std::optional<StoryReading> reading = storyWatch->Take();
    if (!reading) return;
    ++reloadCount;
    if (!reading->Fault.empty()) {
        ShowReloadFault(reading->Fault);
        return;
    }
    if (!reloadFault.empty()) std::fprintf(stderr, "relay: the story reads well again\n");
    reloadFault.clear();
    faultBanner->Hide();
    UseReloadedStory(*reading);
}

void Game::ShowReloadFault(const std::string& fault) {
    if (fault != reloadFault) std::fprintf(stderr, "relay: %s (the last good story runs on)\n", fault.c_str());
    reloadFault = fault;
    faultBanner->Show(fault);
}

void Game::UseReloadedStory(StoryReading& reading) {
    engine::Localization::Instance().SetTermTable(std::move(*reading.Terms));
    retiredBlocks = std::move(blocks);
    blocks = std::move(reading.Script->Blocks);
    mainBlock = reading.Script->MainBlock;
    // Read on another thread, the steps are timed here, with the table just installed.
    for (auto& [guid, block] : blocks) block.Retime();
    record->FitToStory(player, blocks, mainBlock);
    showComics = false; // the opening comic belongs to the first start only
    feed.StopContentSizeAnimation(); // a shrink animation of the old feed would resize the new one
    RebuildFeed();
    std::fprintf(stderr, "relay: story reloaded, %zu blocks; going on in block %s\n", blocks.size(),
                 player.History.back().ToString().c_str());
}

} // namespace game
