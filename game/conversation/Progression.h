#pragma once
// The running conversation: the story's walk (StoryWalk, the same rules `relaytool` plays by)
// put on the story clock and shown in the feed. Each frame the steps that are due arrive; an
// answer goes to the walk, which decides where it leads (the review detour, the return, the
// re-answer at an ending), and the feed follows it. The feed is only ever built from the walk,
// item by item in the same way whether a step arrives live or is restored from the record.
#include <functional>
#include <map>
#include <optional>

#include "engine/core/Guid.h"
#include "engine/core/Ticks.h"
#include "game/story/Block.h"
#include "game/story/StoryWalk.h"

namespace game {

class BaseItem;
class Feed;
class GameItem;
class PlayerData;
class Trails;

class Progression {
public:
    // Raised towards the game.
    struct Signals {
        std::function<void()> Save;
        std::function<void()> Rate;             // an answer entered the rating block
        std::function<void()> ButtonSound;
        std::function<void()> NewMessageSound;
        std::function<void(bool soft)> Relayout; // the feed was cut back (soft) or rebuilt
    };

    Progression(std::map<engine::Guid, Block>& blocks, PlayerData& player, Feed& feed, Trails& trails, Signals signals);

    // Builds the walk the record describes and the feed it shows, every item in its final state
    // (a long feed fills from the end over a few frames: Feed::Fill).
    void Restore(const StoryPosition& position);
    // Shows the steps that are due on the story clock, once the restored feed is whole.
    void UpdateContent(bool isFirstUpdate);
    // The player gave answer `which` of `choice`. At an ending it first cuts the feed back to
    // that choice. False, changing nothing, when the story does not take the answer.
    bool Answer(const BlockItem& choice, int which);
    // The tap that hurries: the next step is brought forward to now; the later steps of the
    // block keep their spacing. Only the story in memory changes; nothing is saved.
    void Hurry();

    bool IsEnd() const { return walk && walk->IsEnd(); }
    bool IsWaiting() const { return isWait; }
    // Seconds on the story clock until the next step is due (0: it is); infinity while the
    // story waits for an answer or has nothing more to show.
    double SecondsUntilDue() const;
    Block* CurrentBlock() const { return currentBlock; }
    const StoryWalk* Walk() const { return walk ? &*walk : nullptr; }
    // The record's position, answers included, as the walk has it.
    StoryPosition Position() const;

private:
    BaseItem* RestoreItem(const GameItem& entry);
    void EnterCurrentBlock();
    void SyncRecord();
    std::optional<size_t> WalkIndexOf(const BlockItem& step) const;
    BlockItem& StepOf(const WalkStep& shown) const;

    std::map<engine::Guid, Block>& blocks;
    PlayerData& player;
    Feed& feed;
    Trails& trails;
    Signals signals;
    std::optional<StoryWalk> walk;
    Block* currentBlock = nullptr;
    bool isWait = false;
};

} // namespace game
