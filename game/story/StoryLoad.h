#pragma once
// Reads a story script and its term table at the same time: the table is read and parsed on a
// second thread while this one reads the script, with its steps left untimed. Timing a step
// needs its text, so once the table is parsed it is handed to `useTable` on the table's thread;
// when that installs it in the localisation service and returns true, the steps are timed
// there. That thread also puts the blocks in the script's block table: it takes the blocks the
// reader has finished so far and then the next ones as they are finished, a few dozen at a time,
// until the reader is done. A build without threads (the browser's) reads the table first and
// then the script, timing each block as it is read.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/localization/TermTable.h"
#include "game/story/StoryScript.h"

namespace game {

struct StoryLoadResult {
    bool IsScriptRead = false; // false: the script file cannot be read
    bool IsTermsRead = false;  // false: the table file cannot be read
    // Why a file that is there cannot be read ("data.xml is a pipe, not a file"); empty when
    // it is read or missing.
    std::string ScriptReadFault;
    std::string TermsReadFault;
    std::optional<StoryScript> Script; // with the review blocks; empty when unread or broken
    std::string ScriptFault;           // the StoryError's message for a broken script
    // The parsed table unless `useTable` took it; empty when unread or broken.
    std::optional<engine::TermTable> Terms;
    std::string TermsFault; // "file:line: fault" for a broken table
    std::vector<std::string> TermsWarnings; // "file:line: ..." for texts shown otherwise than written
    bool IsTimed = false;   // `useTable` returned true: every step of Script is timed
};

class StoryLoad {
public:
    using UseTable = std::function<bool(std::optional<engine::TermTable>& table)>;

    static StoryLoadResult Run(const std::filesystem::path& scriptFile, const std::filesystem::path& termsFile,
                               const UseTable& useTable);
};

} // namespace game
