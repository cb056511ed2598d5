#pragma once
// The authoring check of a story script and its term table: every problem an author should hear
// about, each with the file and line it stands on, the block and the text key it concerns.
// Errors are faults the player would meet (a broken answer, a missing text, a comic ending that
// is gone); warnings are likely slips (a block nothing leads to, a term nothing uses, an ignored
// attribute). The script is read with the game's own reader in its tolerant mode: every
// structural fault (bad or duplicate GUID, a block without GUID) is reported and the check goes
// on with the blocks it could read; only malformed XML ends it. Item lines and raw attributes
// come from a second, light pass over the same bytes.
// The check reads only its inputs: it does not touch the localisation service.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Guid.h"

namespace game {

enum class FindingSeverity { Error, Warning };

struct StoryFinding {
    FindingSeverity Severity = FindingSeverity::Error;
    // A stable short name of the kind of problem, for machines: "missing-block", "unused-term", ...
    std::string Code;
    std::string File;
    int Line = 0;       // 0 when the finding has no line (a block that is missing altogether)
    engine::Guid Block; // empty when no block is concerned
    std::string Key;    // text key concerned, empty when none
    std::string Message;

    bool operator==(const StoryFinding&) const = default;
};

struct StoryCheckInput {
    std::string_view Script;
    std::string ScriptName;
    std::string_view Terms; // the term table's CSV text
    std::string TermsName;
};

class StoryCheck {
public:
    // Findings in file order (the script, then the term table), by line within a file.
    static std::vector<StoryFinding> Run(const StoryCheckInput& input);
    static int CountErrors(const std::vector<StoryFinding>& findings);
};

} // namespace game
