#pragma once
// The endings the player has found, across every playthrough, kept in "endings.txt" in the data
// folder: a header line, then one ending's block GUID a line, each once, in the order found. The
// file is written atomically when a new ending is found. It is read tolerantly: a line that is no
// GUID is skipped, a missing, unreadable or foreign file means no ending found yet (and is
// written anew with the next ending). The save file does not change.
#include <filesystem>
#include <map>
#include <vector>

#include "engine/core/Guid.h"
#include "game/story/Block.h"

namespace game {


class EndingsFound {
public:
    static constexpr const char* FileName = "endings.txt";

    explicit EndingsFound(std::filesystem::path folder) : folder(std::move(folder)) {}

    void Load();
    // Counts the ending of `block` once; true when it was new. A file that cannot be written
    // keeps the ending counted for this run.
    bool Add(const engine::Guid& block);
    bool Contains(const engine::Guid& block) const;
    const std::vector<engine::Guid>& List() const { return found; }
    size_t Count() const { return found.size(); }
    // The endings found that the story still has (a story edited since may have lost some).
    size_t CountIn(const std::map<engine::Guid, Block>& blocks) const;
    // The story's endings: the blocks that end in an ending step.
    static size_t EndingsIn(const std::map<engine::Guid, Block>& blocks);
    static bool IsEnding(const Block& block);

    std::filesystem::path Path() const { return folder / FileName; }

private:
    bool Save() const;

    std::filesystem::path folder;
    std::vector<engine::Guid> found;
};

} // namespace game
