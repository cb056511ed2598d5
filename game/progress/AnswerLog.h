#pragma once
// The answers the player gave, kept beside the save in "answers.txt": one line per history entry,
// the entry's block and the answer (1 or 2) of the choice that closed it, 0 where none did. The
// save file's record stays as other readers of it expect; it tells which block each answer led
// to, which names the answer except where both answers of a choice lead to the same block. This
// file tells those apart. A missing, damaged or outdated file only means the rule of the record
// decides, as it did before the file existed.
#include <filesystem>
#include <vector>

#include "engine/core/Guid.h"

namespace game {

class AnswerLog {
public:
    static constexpr const char* FileName = "answers.txt";

    explicit AnswerLog(std::filesystem::path folder) : folder(std::move(folder)) {}

    // The answers for `history`, as far as the file describes the same history from its start.
    std::vector<int> Load(const std::vector<engine::Guid>& history) const;
    // Written atomically; false when it could not be written (the save itself decides what the
    // player is told).
    bool Save(const std::vector<engine::Guid>& history, const std::vector<int>& answers) const;

    std::filesystem::path Path() const { return folder / FileName; }

private:
    std::filesystem::path folder;
};

} // namespace game
