#pragma once
// Reads a whole story script (bytes of the XML document) into a StoryScript. Every element named
// "Block", at any depth and in document order, is one block; everything else outside blocks is
// skipped. The script is trusted data, so the first fault stops the reading: a StoryError is
// thrown whose message names the source, the line and the fault (a Block without GUID, bad GUID
// text, a duplicate GUID, a review GUID used by the script, malformed XML).
#include <string>
#include <string_view>

#include "game/story/StoryScript.h"

namespace game {

class StoryReader {
public:
    // The blocks of the script alone.
    static StoryScript Read(std::string_view bytes, const std::string& sourceName);
    // The blocks of the script and then the eight review blocks, as the game loads its story.
    static StoryScript ReadWithReviewBlocks(std::string_view bytes, const std::string& sourceName);
};

} // namespace game
