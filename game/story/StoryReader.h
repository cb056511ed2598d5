#pragma once
// Reads a whole story script (bytes of the XML document) into a StoryScript. Every element named
// "Block", at any depth and in document order, is one block; everything else outside blocks is
// skipped. The game trusts its script, so Read() stops at the first fault: a StoryError is
// thrown whose message names the source, the line and the fault (a Block without GUID, bad GUID
// text, a duplicate GUID, a review GUID used by the script, malformed XML). ReadAll() is for
// authors: it reads on past every fault but malformed XML and lists them all.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/story/StoryScript.h"

namespace game {

// One fault of the script, with a stable short name of its kind for tools: "missing-guid",
// "bad-guid", "duplicate-guid", "reserved-guid" or "malformed-xml".
struct StoryFault {
    std::string Code;
    int Line = 0;
    engine::Guid Block; // the block's GUID where it has a readable one
    std::string Message;
};

struct StoryReadReport {
    // What could be read: a block without a readable GUID is left out, a duplicate keeps its
    // first definition, an answer with bad GUID text leads nowhere. No review blocks.
    StoryScript Script;
    std::vector<StoryFault> Faults; // in document order
    // The document cannot be parsed past the last fault; the blocks after it are missing.
    bool IsMalformed = false;
};

class StoryReader {
public:
    // The shipped script is under 100 KB; a script past this is a wrong file, refused unread.
    static constexpr size_t MaxFileBytes = 64u << 20;

    // The blocks of the script alone.
    static StoryScript Read(std::string_view bytes, const std::string& sourceName);
    // The blocks of the script and then the eight review blocks, as the game loads its story.
    static StoryScript ReadWithReviewBlocks(std::string_view bytes, const std::string& sourceName);
    // As ReadWithReviewBlocks, into `story`, with every step left untimed (show delays of 0,
    // for Block::Retime once the term table is in) and the blocks not put in story.Blocks: each
    // is handed to `onBlock` as soon as it is read (the script's in document order, then the
    // review blocks) for the caller to put there, on another thread if it likes; the reader
    // fills the rest of `story` and never touches story.Blocks. On a fault `story` keeps what
    // was read before it.
    static void ReadUntimed(std::string_view bytes, const std::string& sourceName, StoryScript& story,
                            const std::function<void(Block&&)>& onBlock);
    // Every fault of the script, reading on past each one but malformed XML.
    static StoryReadReport ReadAll(std::string_view bytes);
};

} // namespace game
