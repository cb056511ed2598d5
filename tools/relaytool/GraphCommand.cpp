// relaytool graph: the story as a Graphviz DOT graph on standard output, or drawn as SVG into a
// file with --svg (through Graphviz's `dot`, started directly with its arguments, never through a
// shell). Blocks are labelled with their first message in --language (English by default),
// answers label the edges, endings are octagons and comic endings name their comic set.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Command.h"
#include "StoryInput.h"
#include "game/settings/Language.h"
#include "game/story/ComicEndings.h"
#include "game/story/StoryError.h"

// posix_spawnp takes the child's environment as an explicit argument; DrawSvg passes this one, so
// dot runs with the same variables as the tool.
extern char** environ;

namespace {

// Counted in characters by Truncated, before any escaping, so backslashes added for DOT don't use
// up the limit.
constexpr size_t LabelLength = 40;

// At most `limit` characters (code points) of UTF-8 text, with an ellipsis when cut.
std::string Truncated(const std::string& text, size_t limit) {
    // Counts the characters begun so far. With a limit of 2, "abc" reaches its third character
    // with the count at 2 and gives "ab" plus the ellipsis, while "ab" runs out first and comes
    // back unchanged.
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes have the form 10xxxxxx and belong to the character before them.
        // Skipping them means a cut can only fall at the start of a character, never inside one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters++ == limit) return text.substr(0, i) + "\u2026";
    }
    return text;
}

// The text of a double-quoted DOT string: quotes and backslashes escaped, line breaks as \n.
std::string DotEscaped(const std::string& text) {
    // A line break becomes the two characters backslash and n, which DOT reads as a new line in
    // the label. Carriage returns are dropped, so a CRLF pair gives one break.
    std::string escaped;
    for (char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        if (c == '\n') escaped += "\\n";
        else if (c != '\r') escaped += c;
    }
    return escaped;
}

// Truncates first and escapes second: the other order could cut an escape pair in half and leave a
// lone backslash before the closing quote. No key gives an empty label.
std::string Label(std::optional<std::string_view> key) {
    return key ? DotEscaped(Truncated(game::Language::GetLocalization(*key), LabelLength)) : std::string();
}

// The result is already escaped and goes into a quoted label as it is. A block with no fitting
// item gives an empty string.
std::string FirstMessage(const game::Block& block) {
    for (const game::BlockItem& step : block)
        if (step.TextID() && step.Type() != game::BlockItemType::Unknown) return Label(step.TextID());
    return {};
}

// A block counts as an ending unless its last item is a choice. It reads that last item directly,
// so the block must hold at least one item.
bool IsEnding(const game::Block& block) { return block[block.Count() - 1].Type() != game::BlockItemType::Select; }

// The GUID must be a key of story.Blocks, since at() throws otherwise. The full GUID is the node's
// name, which the edges in Dot refer to; only its first 8 characters are shown.
std::string NodeLine(const game::StoryScript& story, const engine::Guid& guid) {
    const game::Block& block = story.Blocks.at(guid);
    // The separator is a DOT escape, not a real line break. It is added after FirstMessage has
    // done its escaping, so its backslash isn't doubled.
    std::string label = guid.ToString().substr(0, 8) + "\\n" + FirstMessage(block);
    std::string attributes = "shape=box";
    if (guid == story.MainBlock) attributes += ", style=bold";
    if (IsEnding(block)) {
        // Assigned, not appended: the octagon takes the place of the box and of whatever style was
        // set for it.
        attributes = "shape=octagon";
        const int comicSet = game::ComicEndings::ComicSetOf(guid);
        if (comicSet != game::ComicEndings::NoComicSet) {
            label += "\\n[comic set " + std::to_string(comicSet) + "]";
            attributes = "shape=doubleoctagon, style=filled, fillcolor=\"#ffe9a8\"";
        }
    }
    return "  \"" + guid.ToString() + "\" [label=\"" + label + "\", " + attributes + "];\n";
}

// Writes nodes, then edges, both in document order, so the same script gives the same text each
// time and two graphs can be compared line by line.
std::string Dot(const game::StoryScript& story) {
    std::string dot = "digraph story {\n  node [fontname=\"DejaVu Sans\", fontsize=10];\n"
                      "  edge [fontname=\"DejaVu Sans\", fontsize=9];\n";
    // Answer targets the script doesn't define, each kept once in the order first met. They get
    // their own node lines at the end.
    std::vector<engine::Guid> outside;
    for (const engine::Guid& guid : story.DocumentOrder) dot += NodeLine(story, guid);
    for (const engine::Guid& guid : story.DocumentOrder) {
        const game::Block& block = story.Blocks.at(guid);
        // Only a block that closes with a choice has answers to draw, so the last item read below
        // is known to be a Select.
        if (IsEnding(block)) continue;
        const game::BlockItem& choice = block[block.Count() - 1];
        const std::pair<engine::Guid, std::optional<std::string_view>> answers[] = {{choice.Block1(), choice.Text1ID()},
                                                                                     {choice.Block2(), choice.Text2ID()}};
        for (const auto& [target, key] : answers) {
            if (!story.BlockLines.contains(target) && std::find(outside.begin(), outside.end(), target) == outside.end())
                outside.push_back(target);
            dot += "  \"" + guid.ToString() + "\" -> \"" + target.ToString() + "\" [label=\"" + Label(key) + "\"];\n";
        }
    }
    // Graphviz would create these nodes from the edges alone, with the bare GUID as label.
    // Declaring them makes a broken link stand out in red.
    for (const engine::Guid& guid : outside)
        dot += "  \"" + guid.ToString() + "\" [label=\"" + guid.ToString().substr(0, 8) +
               "\\nnot in the script\", shape=box, style=dashed, color=red];\n";
    return dot + "}\n";
}

// Runs `dot -Tsvg -o file` with the graph on its standard input. Returns an error message.
std::string DrawSvg(const std::string& dot, const std::string& file) {
    int pipeEnds[2];
    // An empty string means success throughout this function, so each failure has to return some
    // text.
    if (pipe(pipeEnds) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the pipe's read end becomes standard input.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    // The child must not keep a write end of its own pipe: with one still open, dot would never
    // see the end of its input.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<std::string> arguments = {"dot", "-Tsvg", "-o", file};
    std::vector<char*> argv;
    // argv points into the strings of arguments, so that vector must stay alive and unchanged
    // until the spawn is done. The null pointer pushed next marks the end of the list.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    // Looks dot up through PATH. The error number is the return value, not errno, which is why the
    // checks below use spawned.
    const int spawned = posix_spawnp(&child, "dot", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps no read end. If it did, writing to a dot that has died would fill the pipe
    // and block instead of failing.
    close(pipeEnds[0]);
    if (spawned != 0) {
        close(pipeEnds[1]);
        return spawned == ENOENT ? "Graphviz's dot is not installed (Debian package graphviz); run without --svg for DOT text"
                                 : std::string("cannot start dot: ") + std::strerror(spawned);
    }
    std::signal(SIGPIPE, SIG_IGN); // a dot that stops reading must not end this process
    // One write may take only part of the graph. If 65536 of 100000 bytes go through, the next
    // round starts at byte 65536 with 34464 left.
    for (size_t written = 0; written < dot.size();) {
        ssize_t n = write(pipeEnds[1], dot.data() + written, dot.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // A failed write only ends the feeding; whether the drawing worked is judged from dot's
        // exit status below.
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // Closing the last write end is what tells dot that the graph is complete. It must come before
    // waitpid, or each process would wait for the other.
    close(pipeEnds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // 127 is the status a spawned child exits with when the program could not be executed after
    // posix_spawnp had already reported success.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "Graphviz's dot could not be run";
    // Covers a dot killed by a signal as well as one that exits with an error.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "dot failed to draw " + file;
    return {};
}

// When English is not among the languages, the current one stays as it is.
void UseEnglishIfOffered() {
    for (const std::string& language : game::Language::GetLanguages())
        if (language == "English") game::Language::SetCurrentLanguage(language);
}

int RunGraph(const std::vector<std::string>& args) {
    relaytool::StoryOptions options;
    std::vector<std::string> rest;
    // Options shared by the story commands are taken out first; whatever is left in rest must
    // belong to this command. Mistakes in the arguments exit with status 2.
    if (std::string error = relaytool::TakeStoryOptions(args, options, rest); !error.empty())
        return relaytool::Fail("graph", error, 2);
    std::optional<std::string> svgFile;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != "--svg") return relaytool::Fail("graph", "unknown option '" + rest[i] + "'", 2);
        if (i + 1 >= rest.size()) return relaytool::Fail("graph", "option --svg needs a value", 2);
        // Steps over the value so that the loop doesn't read it as an option. If --svg is given
        // twice, the last file wins.
        svgFile = rest[++i];
    }
    relaytool::StoryFiles files;
    if (std::string error = relaytool::ReadStoryFiles(options, files); !error.empty()) return relaytool::Fail("graph", error);
    if (std::string error = relaytool::UseTerms(options, files); !error.empty()) return relaytool::Fail("graph", error);
    // Has to happen before Dot, which looks up the labels in the current language.
    if (!options.Language) UseEnglishIfOffered();
    game::StoryScript story;
    try {
        story = relaytool::ReadStory(files);
    } catch (const game::StoryError& error) {
        return relaytool::Fail("graph", error.what());
    }
    // The whole text is built before any output, so a story that fails to load leaves standard
    // output empty.
    const std::string dot = Dot(story);
    if (!svgFile) {
        std::fwrite(dot.data(), 1, dot.size(), stdout);
        return 0;
    }
    if (std::string error = DrawSvg(dot, *svgFile); !error.empty()) return relaytool::Fail("graph", error);
    return 0;
}

const relaytool::CommandRegistration registration(
    "graph", "graph [--story FILE] [--terms FILE] [--assets DIR] [--language NAME] [--svg FILE]   the story as Graphviz DOT (or SVG)",
    RunGraph);

} // namespace
