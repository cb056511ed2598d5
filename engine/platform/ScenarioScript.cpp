/*
 * Reads a script line by line into commands, or into a single error and no commands. Each line
 * loses its comment, is split at white space, and is then checked twice: ExpectedArgs tells
 * whether the name is known, and ArgsAreValid tests the arguments. Parse also follows `dt` through
 * the script, because the length of a `seconds` command in frames depends on it. The runner relies
 * on these checks when it converts arguments.
 */
#include "engine/platform/ScenarioScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/Input.h"

namespace engine {

namespace {
// Accepts a whole word only: "12x" stops before the end, "+5" is refused by from_chars, and a
// value too large for long long sets `ec`. The limits passed in by the callers also fit an int,
// which IntArg needs.
bool IsInteger(const std::string& s, long long min, long long max) {
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && v >= min && v <= max;
}

bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    std::istringstream in(s);
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    // Reaching the end of the text rules out trailing characters, so "1.5s" is refused.
    return !in.fail() && in.eof() && std::isfinite(v);
}

// The order matters: stod throws on text that is not a number, so IsNumber has to come first.
bool IsPositiveNumber(const std::string& s) { return IsNumber(s) && std::stod(s) > 0; }

// The text serves the error message, but an empty result also marks the name as unknown. A command
// missing from this list is refused even if ArgsAreValid accepts it.
std::string ExpectedArgs(const std::string& name) {
    if (name == "frames") return "frames N (a whole number of frames, from 0 to 10000000)";
    if (name == "seconds") return "seconds S (a number of seconds, 0 or more)";
    if (name == "dt") return "dt S (a frame step in seconds, from 0.001 to 10)";
    if (name == "tap") return "tap X Y (layout units)";
    if (name == "click") return "click PATH (a scene path or a scene field name)";
    if (name == "answer") return "answer 1|2 [INDEX]";
    if (name == "drag") return "drag DY (layout units, positive moves the finger down)";
    if (name == "wheel") return "wheel N (notches, positive scrolls up)";
    if (name == "resize") return "resize W H (pixels, at least 1)";
    if (name == "focus") return "focus lost|gained";
    if (name == "back" || name == "restart") return name + " (no arguments)";
    if (name == "reload") return "reload [S] (waits at most S seconds, 10 if not given)";
    if (name == "key")
        return "key NAME (escape, space, return, back, 1, 2, up, down, left, right, pageup, pagedown, home, end)";
    if (name == "screenshot") return "screenshot FILE.png";
    if (name == "dump") return "dump FILE.json";
    return {};
}

bool ArgsAreValid(const std::string& name, const std::vector<std::string>& a) {
    if (name == "frames") return a.size() == 1 && IsInteger(a[0], 0, ScenarioScript::MaxFramesPerCommand);
    // The upper limit keeps the frame count within range before Parse compares it: just under 10^7
    // s at the smallest step is about 10^10 frames, which a long long holds.
    if (name == "seconds") return a.size() == 1 && IsNumber(a[0]) && std::stod(a[0]) >= 0 && std::stod(a[0]) < 1e7;
    if (name == "dt")
        return a.size() == 1 && IsPositiveNumber(a[0]) && std::stod(a[0]) >= ScenarioScript::MinStep && std::stod(a[0]) <= 10;
    if (name == "tap") return a.size() == 2 && IsNumber(a[0]) && IsNumber(a[1]);
    if (name == "click") return a.size() == 1;
    if (name == "answer")
        return (a.size() == 1 || a.size() == 2) && (a[0] == "1" || a[0] == "2") &&
               (a.size() == 1 || IsInteger(a[1], 0, 1'000'000'000));
    if (name == "drag" || name == "wheel") return a.size() == 1 && IsNumber(a[0]);
    if (name == "resize") return a.size() == 2 && IsInteger(a[0], 1, 16384) && IsInteger(a[1], 1, 16384);
    if (name == "focus") return a.size() == 1 && (a[0] == "lost" || a[0] == "gained");
    if (name == "back" || name == "restart") return a.empty();
    if (name == "reload") return a.empty() || (a.size() == 1 && IsPositiveNumber(a[0]) && std::stod(a[0]) <= 600);
    if (name == "key") return a.size() == 1 && KeyCodeFromName(a[0]).has_value();
    if (name == "screenshot" || name == "dump") return a.size() == 1;
    return false;
}
} // namespace

std::string ScenarioScript::ErrorAt(int line, const std::string& what) {
    return "scenario:" + std::to_string(line) + ": " + what;
}

// Frames that `seconds S` runs at a frame step, as the runner counts them.
long long ScenarioScript::FramesFor(double seconds, float step) { return std::llround(seconds / step); }

ScenarioParseResult ScenarioScript::Parse(const std::string& text) {
    ScenarioParseResult result;
    float step = DefaultStep; // `seconds` depends on the step in force at its line
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        // The cut comes before the split into words, so '#' starts a comment even inside a word,
        // and no path or file name can contain one.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        ScenarioCommand command;
        command.Line = line;
        if (!(words >> command.Name)) continue;
        for (std::string w; words >> w;) command.Args.push_back(w);
        std::string expected = ExpectedArgs(command.Name);
        if (expected.empty()) {
            result.Error = ErrorAt(line, "unknown command '" + command.Name + "'");
            // Commands from the good lines above are dropped too, so a caller cannot run half a
            // script.
            result.Commands.clear();
            return result;
        }
        if (!ArgsAreValid(command.Name, command.Args)) {
            result.Error = ErrorAt(line, "malformed command, expected: " + expected);
            result.Commands.clear();
            return result;
        }
        if (command.Name == "dt") step = static_cast<float>(command.NumberArg(0));
        // At the default step `seconds 200000` means 12,000,000 frames and is refused; after `dt
        // 0.1` it means 2,000,000 and passes.
        if (command.Name == "seconds" && FramesFor(command.NumberArg(0), step) > MaxFramesPerCommand) {
            result.Error = ErrorAt(line, "seconds " + command.Args[0] + " at a step of " + std::to_string(step) +
                                             " s is more than " + std::to_string(MaxFramesPerCommand) +
                                             " frames; split it or take a longer dt");
            result.Commands.clear();
            return result;
        }
        result.Commands.push_back(std::move(command));
    }
    return result;
}

} // namespace engine
