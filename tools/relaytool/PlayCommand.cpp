// relaytool play: plays the story in the terminal with the game's own rules (game::StoryWalk):
// messages appear with their show delays (at once with --fast), a choice reads 1 or 2 from
// standard input, an ending offers to answer an earlier choice again. With answers piped in it
// prints the transcript and nothing else on standard output, so two drafts of a branch can be
// compared with diff. Prompts go to standard error, and only when a person types the answers.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Command.h"
#include "StoryInput.h"
#include "game/settings/Language.h"
#include "game/story/ComicEndings.h"
#include "game/story/StoryError.h"
#include "game/story/StoryWalk.h"

namespace {

using Clock = std::chrono::steady_clock;

// Status 1 by default; errors in the arguments pass 2.
int Fail(const std::string& message, int status = 1) { return relaytool::Fail("play", message, status); }

// A step without a key gives empty text, so callers can build their line without a check.
std::string TextOf(std::optional<std::string_view> key) { return key ? game::Language::GetLocalization(*key) : ""; }

// Flushes after each line. Standard output into a pipe or file is buffered in blocks, which would
// hold back the delayed messages and let the prompts on standard error overtake them.
void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Drives one play: Run shows steps until the walk has none left, then asks for what the walk needs
// to go on. The story's position lives in walk; this class adds only the pacing and the terminal's
// side.
class TerminalPlay {
public:
    // Whether a person is typing is decided once, from standard input being a terminal. It
    // controls the prompts and the list of choices, not how answers are read.
    TerminalPlay(const game::StoryScript& story, engine::Guid start, bool isFast)
        : walk(story.Blocks, start), isFast(isFast), isTyped(isatty(STDIN_FILENO)) {}

    int Run() {
        // The first header is printed before any step is fetched, which also sets the counter that
        // the loop compares against.
        EnterBlock();
        while (true) {
            // Next returns null when the walk can't go on by itself: at a choice, at an ending, or
            // where a block just stops. The branches below tell these three apart.
            while (const game::WalkStep* shown = walk.Next()) {
                // Compares the number of blocks entered, not their GUIDs, so going into the same
                // block twice in a row still prints a header and restarts the clock.
                if (walk.BlocksEntered() != blocksShown) EnterBlock();
                WaitUntilDue(*shown);
                Show(*shown);
            }
            if (walk.IsWaitingForAnswer()) {
                if (!AskAnswer()) return Stop();
            } else if (walk.IsEnd()) {
                if (!AskReanswer()) return Stop();
            } else {
                Print("(the story stops here: the block ends without a choice or an ending)");
                return 0;
            }
        }
    }

private:
    // The note appears only when the input has been read to its end, so a transcript shows that
    // its answers ran out. Quitting with q or an overlong line stops without it as long as more
    // input remains.
    int Stop() {
        if (std::cin.eof()) Print("(end of the answers)");
        return 0;
    }

    // Counter, clock and header change together: the delays of the block's steps are measured from
    // the moment set here.
    void EnterBlock() {
        blocksShown = walk.BlocksEntered();
        blockStart = Clock::now();
        Print("# block " + walk.History().back().ToString());
    }

    void WaitUntilDue(const game::WalkStep& step) {
        if (isFast) return;
        // ShowDelay is in tenths of a microsecond, so 15,000,000 becomes 1,500,000 microseconds,
        // or 1.5 seconds. Waiting until a time since the block's start, not for a span after the
        // last step, keeps small lags from adding up; a time already past doesn't wait at all.
        std::this_thread::sleep_until(blockStart + std::chrono::microseconds(step.Step->ShowDelay / 10));
    }

    void Show(const game::WalkStep& shown) {
        const game::BlockItem& step = *shown.Step;
        switch (step.Type()) {
        case game::BlockItemType::Text: Print(Framed("< ", TextOf(step.TextID()), "")); break;
        case game::BlockItemType::Wait: Print(Framed("(", TextOf(step.TextID()), ")")); break;
        case game::BlockItemType::Select: Print(ChoiceLine(step)); break;
        // The ending line depends on the block and not on the step, so the block's GUID is passed
        // on.
        case game::BlockItemType::Unknown: Print(EndingLine(shown.Block)); break;
        }
    }

    // Built by appending: GCC 12 warns, wrongly, of overlapping copies in "literal" + a
    // temporary string.
    static std::string Framed(std::string_view before, const std::string& text, std::string_view after) {
        std::string line(before);
        line += text;
        line += after;
        return line;
    }

    static std::string ChoiceLine(const game::BlockItem& step) {
        return "  [1] " + TextOf(step.Text1ID()) + "  [2] " + TextOf(step.Text2ID());
    }

    // Endings with a comic set use a different closing message from the others, and their set
    // number is added for the reader.
    static std::string EndingLine(const engine::Guid& block) {
        int comicSet = game::ComicEndings::ComicSetOf(block);
        if (comicSet == game::ComicEndings::NoComicSet)
            return "=== " + game::Language::GetLocalization("Common/id_end_message") + " ===";
        return "=== " + game::Language::GetLocalization("Common/id_hapyend_message") + " === (comic set " +
               std::to_string(comicSet) + ")";
    }

    // Only meaningful for a choice that has been answered: any value other than 1 is taken as the
    // second answer.
    static std::string AnswerText(const game::WalkStep& choice) {
        return TextOf(choice.Answer == 1 ? choice.Step->Text1ID() : choice.Step->Text2ID());
    }

    // Goes to standard error without a line break, so the typed answer follows on the same line.
    void Prompt(const char* text) {
        if (isTyped) std::fprintf(stderr, "%s", text);
    }

    // The next line of input that is not blank, or nothing at the end of the input. A line
    // longer than any answer (standard input from /dev/zero never ends one) ends the input.
    static std::optional<std::string> ReadLine() {
        constexpr size_t LongestLine = 4096;
        std::string line;
        // c is an int because EOF must stay distinct from each possible byte; in a char, a 0xFF
        // byte could be taken for the end.
        for (int c = std::cin.get(); c != EOF; c = std::cin.get()) {
            if (c != '\n') {
                line.push_back(static_cast<char>(c));
                // A line of exactly 4096 bytes is still accepted; the byte after that ends the
                // reading.
                if (line.size() <= LongestLine) continue;
                std::fprintf(stderr, "relaytool play: a line of input longer than %zu bytes; no more answers are read\n",
                             LongestLine);
                return std::nullopt;
            }
            // The carriage return counts as blank, so an empty line from a file with CRLF line
            // ends is skipped like any other.
            if (line.find_first_not_of(" \t\r") != std::string::npos) return line;
            line.clear();
        }
        // The last line may lack its line break and still counts as an answer.
        if (line.find_first_not_of(" \t\r") != std::string::npos) return line;
        return std::nullopt;
    }

    // Asks until the walk accepts an answer. False means that no more input will come.
    bool AskAnswer() {
        while (true) {
            Prompt("answer 1 or 2: ");
            std::optional<std::string> line = ReadLine();
            if (!line) return false;
            int which = 0;
            std::istringstream in(*line);
            // Only the first number on the line is read, so "2 yes" counts as 2. The range is
            // checked before the walk is asked, and the walk can still refuse the answer.
            if (in >> which && (which == 1 || which == 2) && walk.Answer(which)) {
                // The choice just answered is the last entry of the feed.
                PrintAnswer(walk.Feed().back());
                return true;
            }
            // Here which can be 1 or 2 only if the walk refused it, so the added reason is given
            // in that case alone; text that is no number leaves it at 0.
            std::fprintf(stderr, "relaytool play: '%s': answer 1 or 2%s\n", line->c_str(),
                         which == 1 || which == 2 ? " (that answer leads to a block the story does not have)" : "");
        }
    }

    void PrintAnswer(const game::WalkStep& choice) {
        Print("> " + AnswerText(choice));
        if (walk.TakeStorePageOpened()) Print("(the game opens the store page here)");
    }

    // The choices of the feed, numbered from 1, for the player to pick one to answer again.
    std::vector<size_t> ListChoices() {
        // Holds positions in the feed, while the player sees numbers from 1. With choices at feed
        // positions 4 and 9 this is {4, 9}, and the player's choice 2 means position 9.
        std::vector<size_t> choices;
        for (size_t i = 0; i < walk.Feed().size(); ++i)
            if (walk.Feed()[i].Step->Type() == game::BlockItemType::Select) choices.push_back(i);
        // Piped answers use the same numbering, so the choices are returned even when they aren't
        // listed.
        if (!isTyped) return choices;
        std::fprintf(stderr, "answer a choice again: CHOICE ANSWER, or q to quit\n");
        for (size_t n = 0; n < choices.size(); ++n) {
            const game::WalkStep& choice = walk.Feed()[choices[n]];
            std::fprintf(stderr, "  %zu: %s (answered %s)\n", n + 1, ChoiceLine(*choice.Step).c_str(), AnswerText(choice).c_str());
        }
        return choices;
    }

    bool AskReanswer() {
        std::vector<size_t> choices = ListChoices();
        // An ending reached without any choice leaves nothing to answer again, so the play is
        // over.
        if (choices.empty()) return false;
        while (true) {
            Prompt("choice and answer: ");
            std::optional<std::string> line = ReadLine();
            // Quits when the first q is also the first character that isn't blank: " quit" ends
            // the play, "2 q" does not. ReadLine never returns a blank line, so the two searches
            // can't match by both finding nothing.
            if (!line || line->find_first_of("qQ") == line->find_first_not_of(" \t")) return false;
            size_t number = 0;
            int which = 0;
            std::istringstream in(*line);
            // The order matters: number is checked against the list before it is used as an index.
            // A negative entry wraps to a huge unsigned value and fails the upper bound. The
            // answer itself is left to Reanswer to accept or refuse.
            if (in >> number >> which && number >= 1 && number <= choices.size() && walk.Reanswer(choices[number - 1], which)) {
                Print("--- back to choice " + std::to_string(number) + " ---");
                PrintAnswer(walk.Feed().back());
                return true;
            }
            std::fprintf(stderr, "relaytool play: '%s': give a choice from 1 to %zu and an answer, 1 or 2, or q\n",
                         line->c_str(), choices.size());
        }
    }

    game::StoryWalk walk;
    bool isFast;
    bool isTyped;
    // The walk's count of entered blocks when the last header was printed.
    size_t blocksShown = 0;
    Clock::time_point blockStart;
};

int RunPlay(const std::vector<std::string>& args) {
    relaytool::StoryOptions options;
    std::vector<std::string> rest;
    if (std::string error = relaytool::TakeStoryOptions(args, options, rest); !error.empty()) return Fail(error, 2);
    bool isFast = false;
    std::optional<engine::Guid> startAt;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--fast") {
            // --start-at counts only with a value after it; as the last argument it falls through
            // to the unknown option message.
            isFast = true;
        } else if (rest[i] == "--start-at" && i + 1 < rest.size()) {
            startAt = engine::Guid::Parse(rest[++i]);
            if (!startAt) return Fail("--start-at wants a block GUID", 2);
        } else {
            return Fail("unknown option '" + rest[i] + "'", 2);
        }
    }
    relaytool::StoryFiles files;
    if (std::string error = relaytool::ReadStoryFiles(options, files); !error.empty()) return Fail(error, 2);
    // The terms first: the steps are timed in the language of the play.
    if (std::string error = relaytool::UseTerms(options, files); !error.empty()) return Fail(error);
    game::StoryScript story;
    try {
        story = relaytool::ReadStory(files);
    } catch (const game::StoryError& error) {
        return Fail(error.what());
    }
    // Without --start-at the play begins at the script's main block. An empty GUID here is
    // reported as a script without blocks.
    engine::Guid start = startAt.value_or(story.MainBlock);
    if (start.IsEmpty()) return Fail(files.StoryPath.string() + ": the story script has no block");
    // The walk is started only on a block that exists.
    if (!story.Blocks.contains(start)) return Fail("--start-at: the story has no block " + start.ToString());
    return TerminalPlay(story, start, isFast).Run();
}

const relaytool::CommandRegistration registration(
    "play",
    "play [--story FILE] [--terms FILE] [--assets DIR] [--language NAME] [--fast] [--start-at GUID]   play the story in the terminal",
    RunPlay);

} // namespace
