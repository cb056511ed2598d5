#pragma once
// A relaytool sub-command. Each command file registers itself with a static CommandRegistration;
// main() dispatches on the first argument.
#include <functional>
#include <string>
#include <vector>

namespace relaytool {

// Arguments after the command name. Returns the process exit status.
using CommandFunction = std::function<int(const std::vector<std::string>& args)>;

struct CommandInfo {
    std::string Name;
    std::string Usage;
    CommandFunction Run;
};

std::vector<CommandInfo>& Commands();

struct CommandRegistration {
    CommandRegistration(std::string name, std::string usage, CommandFunction run) {
        Commands().push_back({std::move(name), std::move(usage), std::move(run)});
    }
};

} // namespace relaytool
