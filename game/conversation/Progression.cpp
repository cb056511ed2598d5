/*
 * Puts the walk through the story on a clock and mirrors it in the feed. Restore rebuilds both
 * from a position; from then on UpdateContent shows steps as they fall due and Answer moves the
 * walk to another block. Each feed item carries its walk index, since a step without a template is
 * in the walk but not in the feed. The walk leads and the player record is copied from it, while
 * isWait holds the story back.
 */
#include "game/conversation/Progression.h"

#include <cstdio>
#include <limits>

#include "engine/analytics/Analytics.h"
#include "game/conversation/Feed.h"
#include "game/effects/Trails.h"
#include "game/items/BaseItem.h"
#include "game/items/SelectItem.h"
#include "game/progress/PlayerData.h"

namespace game {

Progression::Progression(std::map<engine::Guid, Block>& blocks, PlayerData& player, Feed& feed, Trails& trails,
                         Signals signals)
    : blocks(blocks), player(player), feed(feed), trails(trails), signals(std::move(signals)) {}

// Returns the step in the shared map itself, not a copy; at() throws for a block that is not
// there.
BlockItem& Progression::StepOf(const WalkStep& shown) const { return blocks.at(shown.Block)[shown.Index]; }

void Progression::Restore(const StoryPosition& position) {
    feed.Clear();
    walk.emplace(blocks, position);
    std::vector<GameItem> entries;
    // The walk index goes along with the entry because skipped steps shift the positions: if step
    // 1 of 0, 1, 2 has no template, the entries carry 0 and 2.
    for (size_t i = 0; i < walk->Feed().size(); ++i) {
        BlockItem& step = StepOf(walk->Feed()[i]);
        if (feed.Template(step)) entries.emplace_back(step, nullptr, i);
    }
    // The callback can still run in later frames and reads the walk then, so the walk must not
    // move before the fill is over. UpdateContent waits for that, and Answer finishes the fill
    // first.
    feed.Fill(std::move(entries), [this](const GameItem& entry) { return RestoreItem(entry); }, player.ScrollToItem);
    currentBlock = &blocks.at(walk->History().back());
    isWait = walk->IsWaitingForAnswer();
    // Must precede the loop below, which runs up to player.CurrentIndex. With delays 2, 5, 9 and
    // index 2, a TimeDelta of 3 is raised to 5.
    SyncRecord();
    // The clock stands at least at the show delay of the last step shown, so the next one
    // follows after at most its usual gap.
    for (int i = 0; i < player.CurrentIndex; ++i)
        if (player.TimeDelta < (*currentBlock)[i].ShowDelay) player.TimeDelta = (*currentBlock)[i].ShowDelay;
}

// A restored item: made as a live one (both through Feed::MakeItem), answered as it was, then
// shown as its animations end; a live one starts its entrance instead (BeginAnimation).
BaseItem* Progression::RestoreItem(const GameItem& entry) {
    const WalkStep& shown = walk->Feed()[entry.WalkIndex()];
    BaseItem* gui = feed.MakeItem(StepOf(shown), shown.Block, engine::MinDateTimeTicks);
    if (!gui) return nullptr;
    // An Answer other than 1 or 2 leaves the choice unselected.
    if (auto* choice = dynamic_cast<SelectItem*>(gui); choice && shown.Answer == 1) choice->Select1();
    if (auto* choice = dynamic_cast<SelectItem*>(gui); choice && shown.Answer == 2) choice->Select2();
    gui->Restore();
    return gui;
}

// Several steps can arrive in one call: with a begin time of 100, delays 0, 10, 30 and now at 115,
// the first two are shown. An item that waits ends the pass early.
void Progression::UpdateContent(bool isFirstUpdate) {
    // The story goes on once the restored feed is whole.
    if (!walk || feed.IsFilling()) return;
    engine::Ticks now = player.Now();
    if (!feed.Items().empty()) {
        // Read afresh from the last item on each call, so the story moves on once that item no
        // longer waits.
        isWait = feed.Items().back().GuiItem()->IsWait();
        if (isWait) return;
    }
    while (const BlockItem* next = walk->PendingStep()) {
        engine::Ticks due = player.BeginTime() + next->ShowDelay;
        if (now < due) break;
        const WalkStep& shown = *walk->ShowPendingStep();
        player.CurrentIndex = walk->CurrentIndex();
        // Called after ShowPendingStep, so size() - 1 is the index of the step just shown. The
        // time passed on is when the step was due, not when this frame reached it.
        GameItem* item = feed.AddBlock(StepOf(shown), shown.Block, walk->Feed().size() - 1, due);
        if (BaseItem* gui = item ? item->GuiItem() : nullptr) {
            gui->BeginAnimation();
            isWait = gui->IsWait();
            if (!isFirstUpdate) signals.NewMessageSound();
            if (player.ScrollToItem < 0) feed.StartFollowScroll();
            trails.Deactivate();
        }
        if (isWait) return;
    }
    if (walk->IsReturnDue()) {
        signals.ButtonSound();
        walk->ReturnFromReview();
        EnterCurrentBlock();
    }
}

double Progression::SecondsUntilDue() const {
    if (!walk || isWait) return std::numeric_limits<double>::infinity();
    if (walk->IsReturnDue()) return 0;
    const BlockItem* next = walk->PendingStep();
    if (!next) return std::numeric_limits<double>::infinity();
    engine::Ticks due = player.BeginTime() + next->ShowDelay;
    engine::Ticks now = player.Now();
    return due > now ? engine::TicksToSeconds(due - now) : 0;
}

// Compares addresses, so `step` must be the object in the block map and not a copy.
std::optional<size_t> Progression::WalkIndexOf(const BlockItem& step) const {
    for (const GameItem& item : feed.Items())
        if (&item.BlockItem() == &step) return item.WalkIndex();
    return std::nullopt;
}

bool Progression::Answer(const BlockItem& choice, int which) {
    if (!walk) return false;
    feed.FinishFill(); // a rewind cuts the whole feed
    std::optional<size_t> index = WalkIndexOf(choice);
    if (!index) return false;
    // Read before the walk moves, because the answer may take it away from the ending.
    bool atEnd = walk->IsEnd();
    bool taken = atEnd ? walk->Reanswer(*index, which) : walk->Answer(which);
    if (!taken) {
        // The story never names a missing block; a damaged one leaves the choice unanswered
        // rather than let the history name a block the game cannot show.
        std::fprintf(stderr, "relay: the answer leads to a block the story does not have\n");
        return false;
    }
    signals.ButtonSound();
    if (atEnd) {
        // Counts the items up to and including the choice, relying on ascending walk indices: with
        // 0, 2, 3, 5 and the choice at 3, three items stay.
        size_t keep = 0;
        while (keep < feed.Size() && feed.Items()[keep].WalkIndex() <= *index) ++keep;
        feed.CutBackTo(keep);
        signals.Relayout(true);
    }
    if (walk->TakeStorePageOpened()) signals.Rate();
    EnterCurrentBlock();
    return true;
}

// Runs after the walk has moved. The record is synced before Save is raised, or the position left
// behind would be the one on record.
void Progression::EnterCurrentBlock() {
    const std::vector<engine::Guid>& history = walk->History();
    // The last entry but one is the block just left: a history A, B, C ends B and starts C. The
    // first block has none to end.
    if (history.size() >= 2) engine::Analytics::LevelEnd(history[history.size() - 2].ToString());
    engine::Analytics::LevelStart(history.back().ToString());
    currentBlock = &blocks.at(history.back());
    player.SetBeginTime(player.Now());
    player.ScrollToItem = -1;
    isWait = false;
    SyncRecord();
    signals.Save();
}

void Progression::SyncRecord() {
    player.History = walk->History();
    player.CurrentIndex = walk->CurrentIndex();
    player.BlockAfterReview = walk->BlockAfterReview();
}

// Before the first Restore there is no walk, so the position comes from the record, with no
// answers.
StoryPosition Progression::Position() const {
    if (!walk) return {player.History, player.CurrentIndex, player.BlockAfterReview, {}};
    return walk->Position();
}

void Progression::Hurry() {
    if (isWait || !currentBlock || player.CurrentIndex >= currentBlock->Count()) return;
    engine::Ticks now = player.Now();
    engine::Ticks begin = player.BeginTime();
    BlockItem& next = (*currentBlock)[player.CurrentIndex];
    if (now >= begin + next.ShowDelay) return;
    // With begin 100, now 104 and delays 10, 15, 30, remaining is 6 and the delays become 4, 9,
    // 24: the next step is due now and the gaps of 5 and 15 stay.
    engine::Ticks remaining = next.ShowDelay - (now - begin);
    for (int i = player.CurrentIndex; i < currentBlock->Count(); ++i) (*currentBlock)[i].ShowDelay -= remaining;
}

} // namespace game
