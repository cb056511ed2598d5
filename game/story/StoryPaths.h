#pragma once
// Every path through a story script, from its first block through both answers of every choice,
// summarised per ending without walking the paths one by one: the paths are counted over the
// block graph in topological order, which keeps a story of thousands of paths instant.
//
// A path is the run of blocks a player reads: it ends at an ending (a block that does not end in
// a choice), at a broken answer (one that leads outside the script), or at a loop (an answer
// that leads back to a block already on the way to it, found as a back edge of a depth-first
// search; the path is counted as ending there). The review conversation is not part of any path:
// it is a fixed detour at the tenth answer of every path that has one.
//
// Reading time of a block, in one language: the 1 s before its first message plus, for each of
// its steps from the script, AnimationTime + ShowTime — the time from the block's start until its
// last step has been on screen for its show time, with the player answering at once. The ending
// the reader appends adds nothing. The reading time of a path is the sum over its blocks.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Guid.h"
#include "engine/core/Ticks.h"
#include "game/story/StoryScript.h"

namespace game {

struct PathTimes {
    std::string Language;
    engine::Ticks Shortest = 0;
    engine::Ticks Longest = 0;
};

struct EndingPaths {
    engine::Guid Block;
    int Line = 0;
    uint64_t Paths = 0;      // 0 when no path reaches this ending
    uint64_t ShortPaths = 0; // paths with fewer answers than the review branch needs
    int FewestAnswers = 0;
    int MostAnswers = 0;
    std::vector<PathTimes> Times; // one per language asked for, in that order
};

// Paths that end at one answer without reaching an ending: a loop, or a link out of the script.
struct OpenPaths {
    engine::Guid From; // the block whose choice holds the answer
    engine::Guid To;   // where the answer leads
    int Answer = 0;    // 1 or 2
    uint64_t Paths = 0;
};

struct StoryPathsReport {
    engine::Guid Start;
    uint64_t Paths = 0; // every path: to an ending, into a loop or out of the script
    uint64_t ShortPaths = 0;
    bool IsCountCapped = false; // a count reached the largest 64-bit value and stopped there
    std::vector<EndingPaths> Endings; // every ending of the script, in document order
    std::vector<OpenPaths> Loops;
    std::vector<OpenPaths> Broken;
};

class StoryPaths {
public:
    // The answer at which the review branch is entered (History then holds this many entries).
    static constexpr int ReviewAnswer = 10;

    // Explores the script's blocks (review blocks are left out) with reading times in each of
    // `languages`. Switches the current language for the timing and restores it afterwards.
    static StoryPathsReport Explore(const StoryScript& story, const std::vector<std::string>& languages);

    // Reading time of one block in the current language (see above).
    static engine::Ticks BlockReadingTime(const Block& block);
    // Steps of a script block that come from the script: all but the ending the reader appends.
    static int ScriptStepCount(const Block& block);
};

} // namespace game
