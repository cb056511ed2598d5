#pragma once
// The headless runner's script: one command a line, '#' starts a comment, blank lines skipped.
//   frames N | seconds S | dt S | tap X Y | click PATH | answer 1|2 [INDEX] | drag DY | wheel N
//   resize W H | focus lost|gained | back | key NAME | restart | reload [S] | screenshot FILE.png
//   | dump FILE.json
// Parse() checks every line before anything runs; a bad line is reported as
// "scenario:LINE: what is wrong".
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct ScenarioCommand {
    int Line = 0;
    std::string Name;
    std::vector<std::string> Args;

    int IntArg(size_t i) const { return std::stoi(Args[i]); }
    double NumberArg(size_t i) const { return std::stod(Args[i]); }
};

struct ScenarioParseResult {
    std::vector<ScenarioCommand> Commands;
    std::string Error; // empty when the script is good
};

class ScenarioScript {
public:
    static ScenarioParseResult Parse(const std::string& text);
    static std::string ErrorAt(int line, const std::string& what);
};

} // namespace engine
