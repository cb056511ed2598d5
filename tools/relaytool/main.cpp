/*
 * Looks up the first argument in a shared list of commands and runs the match with the remaining
 * arguments, its result becoming the exit status.
 */
#include "Command.h"

#include <algorithm>
#include <cstdio>

namespace relaytool {
std::vector<CommandInfo>& Commands() {
    // Built on the first call, so static initialisers in other files can use the list whatever
    // order they run in.
    static std::vector<CommandInfo> commands;
    return commands;
}
} // namespace relaytool

namespace {
void PrintUsage(FILE* out) {
    std::fprintf(out, "Usage: relaytool COMMAND [ARGS]\n\nCommands:\n");
    // A copy, so sorting for display leaves the shared list as it was.
    auto commands = relaytool::Commands();
    std::sort(commands.begin(), commands.end(), [](auto& a, auto& b) { return a.Name < b.Name; });
    for (const auto& c : commands) std::fprintf(out, "  %s\n", c.Usage.c_str());
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        // A missing command is an error, with usage on stderr and status 2; requested help goes to
        // stdout with status 0.
        PrintUsage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    std::string name = argv[1];
    for (const auto& c : relaytool::Commands()) {
        if (c.Name == name) return c.Run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "relaytool: unknown command '%s'\n", name.c_str());
    PrintUsage(stderr);
    return 2;
}
