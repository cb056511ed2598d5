// Scenario scripts come from outside (a file or standard input): any bytes must give commands
// or an error naming a line, never a crash, and every command accepted must stay within the
// runner's bounds (a step of at least 1 ms, at most 10^7 frames a command).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/platform/ScenarioScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ScenarioParseResult parsed = engine::ScenarioScript::Parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!parsed.Error.empty()) {
        if (parsed.Error.rfind("scenario:", 0) != 0 || !parsed.Commands.empty()) std::abort();
        return 0;
    }
    float step = engine::ScenarioScript::DefaultStep;
    for (const engine::ScenarioCommand& c : parsed.Commands) {
        if (c.Name == "dt") {
            step = static_cast<float>(c.NumberArg(0));
            if (step < engine::ScenarioScript::MinStep) std::abort();
        }
        if (c.Name == "frames" && c.IntArg(0) > engine::ScenarioScript::MaxFramesPerCommand) std::abort();
        if (c.Name == "seconds" &&
            engine::ScenarioScript::FramesFor(c.NumberArg(0), step) > engine::ScenarioScript::MaxFramesPerCommand)
            std::abort();
    }
    return 0;
}
