#pragma once
// The headless runner's script: one command a line, '#' starts a comment, blank lines skipped.
//   frames N | seconds S | dt S | tap X Y | click PATH | answer 1|2 [INDEX] | drag DY | wheel N
//   resize W H | focus lost|gained | back | key NAME | restart | reload [S] | screenshot FILE.png
//   | dump FILE.json
// Parse() checks every line before anything runs; a bad line is reported as
// "scenario:LINE: what is wrong". A frame step below 1 ms, and a command that would run more
// than 10^7 frames (`frames`, or `seconds` at the step in force), are bad lines.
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
    // The frame step until a `dt` line changes it, and the bounds on a step and on the frames
    // one command may run (10^7 frames: about 46 hours of story time at the default step).
    static constexpr float DefaultStep = 1.0f / 60.0f;
    static constexpr double MinStep = 0.001;
    static constexpr long long MaxFramesPerCommand = 10'000'000;
    static long long FramesFor(double seconds, float step);

    static ScenarioParseResult Parse(const std::string& text);
    static std::string ErrorAt(int line, const std::string& what);
};

} // namespace engine
