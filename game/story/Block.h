#pragma once
// One story block: its GUID and its steps, in order, each with its show delay. A block read from
// the script starts its schedule at 1 s and ends in an Unknown step unless its last step is a
// choice; a block built in code starts at 0 and gets no ending. The block owns its steps.
#include <vector>

#include "engine/core/Guid.h"
#include "game/story/BlockItem.h"

namespace engine {
class XmlReader;
}

namespace game {

class StoryError;

class Block {
public:
    Block() = default;
    // A block built in code: the steps in order, show delays from zero, no ending appended.
    Block(engine::Guid guid, std::vector<BlockItem> items);

    // Reads the Block element the reader stands on, with every Item inside it up to its end
    // tag, and returns the block's GUID (the caller stores it in Guid). Throws StoryError
    // (without a source name) for a missing or bad GUID, a bad Block1/Block2, or malformed XML.
    // Given `stepFaults`, a bad Block1/Block2 is added there instead and that answer leads
    // nowhere, so the rest of the block is still read (the authoring check reports them all).
    // Unless `isTimed`, the steps keep show delays of 0 until Retime().
    engine::Guid Load(engine::XmlReader& reader, std::vector<StoryError>* stepFaults = nullptr, bool isTimed = true);

    // Works the show delays out again from the steps' current timing (after the term table
    // or the language changed), undoing any hurry.
    void Retime();

    engine::Guid Guid;

    int Count() const { return static_cast<int>(items.size()); }
    // Callers stay within 0 .. Count() - 1.
    BlockItem& operator[](int index) { return items[static_cast<size_t>(index)]; }
    const BlockItem& operator[](int index) const { return items[static_cast<size_t>(index)]; }

    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    // Appends a step due after the previous ones, starting from `delay`; returns the next delay.
    engine::Ticks AppendTimed(BlockItem item, engine::Ticks delay);

    std::vector<BlockItem> items;
    engine::Ticks firstDelay = 0;
    bool isEndingAppended = false;
};

} // namespace game
