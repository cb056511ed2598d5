/*
 * Keeps a list of ending blocks without duplicates and measures it against a story's blocks. Load
 * replaces the list from the file, and Add writes the whole list back at each new ending. Load has
 * to come before the first Add, or the file would be rewritten without the endings of earlier
 * runs.
 */
#include "game/progress/EndingsFound.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/io/FileIO.h"
#include "game/story/Block.h"

namespace game {

namespace {
constexpr const char* Header = "relay endings 1";
// Far above any story's endings; a larger file is none of ours.
constexpr std::uintmax_t MaxFileSize = 1u << 20;
} // namespace

void EndingsFound::Load() {
    found.clear();
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(Path(), error);
    if (error || size > MaxFileSize) return;
    std::optional<std::string> text = engine::ReadTextFile(Path());
    if (!text) return;
    std::istringstream in(*text);
    std::string line;
    if (!std::getline(in, line) || line != Header) return;
    while (std::getline(in, line))
        if (std::optional<engine::Guid> block = engine::Guid::Parse(line); block && !Contains(*block))
            found.push_back(*block);
}

bool EndingsFound::Contains(const engine::Guid& block) const {
    return std::find(found.begin(), found.end(), block) != found.end();
}

bool EndingsFound::Add(const engine::Guid& block) {
    if (block.IsEmpty() || Contains(block)) return false;
    found.push_back(block);
    Save();
    return true;
}

// An ending is known by its last step being of type Unknown; the count is checked first because an
// empty block has no last step.
bool EndingsFound::IsEnding(const Block& block) {
    return block.Count() > 0 && block[block.Count() - 1].Type() == BlockItemType::Unknown;
}

size_t EndingsFound::EndingsIn(const std::map<engine::Guid, Block>& blocks) {
    return static_cast<size_t>(std::count_if(blocks.begin(), blocks.end(), [](const auto& b) { return IsEnding(b.second); }));
}

// If three endings were found, and the story has since lost one of those blocks and changed
// another to close with a different step, this gives 1.
size_t EndingsFound::CountIn(const std::map<engine::Guid, Block>& blocks) const {
    return static_cast<size_t>(std::count_if(found.begin(), found.end(), [&](const engine::Guid& g) {
        auto it = blocks.find(g);
        return it != blocks.end() && IsEnding(it->second);
    }));
}

bool EndingsFound::Save() const {
    std::string text = std::string(Header) + "\n";
    for (const engine::Guid& block : found) text += block.ToString() + "\n";
    return engine::WriteFileAtomically(Path(), text).Ok;
}

} // namespace game
