/*
 * Writes one answer per history entry and reads back only the leading lines that still match the
 * history given. Load may therefore return fewer answers than there are entries, or none, and the
 * answer at index i belongs to history[i]. Save accepts such a short list and fills the rest with
 * 0.
 */
#include "game/progress/AnswerLog.h"

#include <cstdint>
#include <sstream>
#include <string>

#include "engine/io/FileIO.h"

namespace game {

namespace {
constexpr const char* Header = "relay answers 1";
// Far above any playthrough's history; a larger file is no answer log of ours.
constexpr std::uintmax_t MaxFileSize = 16u << 20;
} // namespace

std::vector<int> AnswerLog::Load(const std::vector<engine::Guid>& history) const {
    std::vector<int> answers;
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(Path(), error);
    if (error || size > MaxFileSize) return answers;
    std::optional<std::string> text = engine::ReadTextFile(Path());
    if (!text) return answers;
    std::istringstream in(*text);
    std::string line;
    if (!std::getline(in, line) || line != Header) return answers;
    while (answers.size() < history.size() && std::getline(in, line)) {
        std::istringstream fields(line);
        std::string guid;
        int answer = -1;
        if (!(fields >> guid >> answer) || answer < 0 || answer > 2) break;
        std::optional<engine::Guid> block = engine::Guid::Parse(guid);
        // answers.size() is the index of the entry this line must name. A mismatch ends the
        // reading instead of skipping the line, since later answers would shift to the wrong
        // entries.
        if (!block || *block != history[answers.size()]) break;
        answers.push_back(answer);
    }
    return answers;
}

bool AnswerLog::Save(const std::vector<engine::Guid>& history, const std::vector<int>& answers) const {
    std::string text = std::string(Header) + "\n";
    for (size_t i = 0; i < history.size(); ++i)
        text += history[i].ToString() + " " + std::to_string(i < answers.size() ? answers[i] : 0) + "\n";
    return engine::WriteFileAtomically(Path(), text).Ok;
}

} // namespace game
