// relaytool paths: every path through the story from its first block, summarised per ending
// (game::StoryPaths): how many paths reach it, the fewest and most answers, the shortest and
// longest reading time in each language; then the paths that never end (loops, answers leading
// out of the script) and the paths too short to meet the review conversation. --json for machines.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Command.h"
#include "StoryInput.h"
#include "game/settings/Language.h"
#include "game/story/ComicEndings.h"
#include "game/story/StoryError.h"
#include "game/story/StoryExamples.h"
#include "game/story/StoryPaths.h"

namespace {

using Json = nlohmann::ordered_json;

// Rounds to the nearest second by adding half a second before the division. 3725 seconds give "1h
// 02m 05s".
std::string Duration(engine::Ticks ticks) {
    const int64_t seconds = (ticks + engine::TicksPerSecond / 2) / engine::TicksPerSecond;
    char text[32];
    // Tested after rounding, so 3599.6 seconds become 3600 and print as "1h 00m 00s", not as 60
    // minutes.
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lldh %02lldm %02llds", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lldm %02llds", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
    return text;
}

// Once the report is capped, every count is printed as a lower bound, because the cap is one flag
// for the whole report and doesn't say which figures it touched.
std::string Count(uint64_t count, const game::StoryPathsReport& report) {
    return (report.IsCountCapped ? "at least " : "") + std::to_string(count);
}

// Prints one line for each answer that opens such a path, and nothing for an empty list. The
// caller's what tells loops from answers leading out of the script.
void PrintOpenPaths(const char* what, const std::vector<game::OpenPaths>& list, const game::StoryPathsReport& report) {
    for (const game::OpenPaths& open : list)
        std::printf("%s: block %s, answer %d -> %s: %s path%s\n", what, open.From.ToString().c_str(), open.Answer,
                    open.To.ToString().c_str(), Count(open.Paths, report).c_str(), open.Paths == 1 ? "" : "s");
}

// files is needed only for the script's path, which is printed with each ending's line number.
void PrintText(const relaytool::StoryFiles& files, const game::StoryPathsReport& report) {
    // The report lists loops and broken answers one by one; the summary line wants their totals,
    // so they are added up here.
    uint64_t loopPaths = 0, brokenPaths = 0;
    for (const auto& loop : report.Loops) loopPaths += loop.Paths;
    for (const auto& broken : report.Broken) brokenPaths += broken.Paths;
    std::printf("%s paths from block %s: %s into a loop, %s out of the script\n", Count(report.Paths, report).c_str(),
                report.Start.ToString().c_str(), Count(loopPaths, report).c_str(), Count(brokenPaths, report).c_str());
    // The limit is printed from the same constant in both places, so the sentence stays true if
    // the review conversation moves.
    std::printf("%s paths end with fewer than %d answers and never meet the review conversation; every longer path\n"
                "also passes it at answer %d (a fixed detour, not counted here)\n\n",
                Count(report.ShortPaths, report).c_str(), game::StoryPaths::ReviewAnswer, game::StoryPaths::ReviewAnswer);
    for (const game::EndingPaths& ending : report.Endings) {
        const int comicSet = game::ComicEndings::ComicSetOf(ending.Block);
        std::string comic = comicSet != game::ComicEndings::NoComicSet ? ", comic set " + std::to_string(comicSet) : "";
        // Path and line are joined as file:line, a form many editors and terminals can jump to.
        std::printf("ending %s (%s:%d%s): ", ending.Block.ToString().c_str(), files.StoryPath.string().c_str(), ending.Line,
                    comic.c_str());
        // An ending nobody reaches has no meaningful fewest, most or reading times, so the line
        // stops here. It is still listed, which is how an orphaned ending shows up.
        if (ending.Paths == 0) {
            std::printf("no path reaches it\n");
            continue;
        }
        std::printf("%s path%s, %d to %d answers, %s with fewer than %d\n", Count(ending.Paths, report).c_str(),
                    ending.Paths == 1 ? "" : "s", ending.FewestAnswers, ending.MostAnswers,
                    Count(ending.ShortPaths, report).c_str(), game::StoryPaths::ReviewAnswer);
        // One line for each language the exploration was asked to time.
        for (const game::PathTimes& times : ending.Times)
            std::printf("  %s: %s to %s\n", times.Language.c_str(), Duration(times.Shortest).c_str(), Duration(times.Longest).c_str());
    }
    PrintOpenPaths("loop", report.Loops, report);
    PrintOpenPaths("out of the script", report.Broken, report);
}

// Starts from an explicit array, so an empty list is written as [] and not as null, and readers
// can loop over it without a check.
Json OpenPathsJson(const std::vector<game::OpenPaths>& list) {
    Json json = Json::array();
    // Paths is a bare number here, without the "at least" of the text form. A reader has to look
    // at IsCountCapped in the enclosing object.
    for (const game::OpenPaths& open : list)
        json.push_back({{"From", open.From.ToString()}, {"Answer", open.Answer}, {"To", open.To.ToString()}, {"Paths", open.Paths}});
    return json;
}

// The JSON type keeps keys in the order they are added, so the output is stable enough to diff.
// Unlike the text form, it lists unreached endings with all their fields.
void PrintJson(const game::StoryPathsReport& report) {
    Json endings = Json::array();
    for (const game::EndingPaths& ending : report.Endings) {
        Json times = Json::array();
        // Times are given as raw ticks, not rounded to seconds as Duration does, so no precision
        // is lost for the reading program.
        for (const game::PathTimes& t : ending.Times)
            times.push_back({{"Language", t.Language}, {"Shortest", t.Shortest}, {"Longest", t.Longest}});
        const int comicSet = game::ComicEndings::ComicSetOf(ending.Block);
        // A default-built Json is null, so an ending without a comic set keeps its ComicSet key
        // with the value null instead of exposing the NoComicSet constant.
        endings.push_back({{"Block", ending.Block.ToString()},
                           {"Line", ending.Line},
                           {"ComicSet", comicSet == game::ComicEndings::NoComicSet ? Json() : Json(comicSet)},
                           {"Paths", ending.Paths},
                           {"ShortPaths", ending.ShortPaths},
                           {"FewestAnswers", ending.FewestAnswers},
                           {"MostAnswers", ending.MostAnswers},
                           {"Times", std::move(times)}});
    }
    // The library turns a braced list of pairs that each begin with a string into an object; the
    // nested pairs above rely on the same rule.
    Json json{{"Start", report.Start.ToString()},
              {"Paths", report.Paths},
              {"ShortPaths", report.ShortPaths},
              {"ReviewAnswer", game::StoryPaths::ReviewAnswer},
              {"IsCountCapped", report.IsCountCapped},
              {"Endings", std::move(endings)},
              {"Loops", OpenPathsJson(report.Loops)},
              {"Broken", OpenPathsJson(report.Broken)}};
    // Text that is not valid UTF-8 would make dump throw by default. The replace handler writes a
    // replacement character instead, so the report still comes out.
    std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// One answer list a line per ending, so a script or a test can play into each ending.
void PrintExamples(const game::StoryScript& story, bool isJson) {
    // Filled in both modes to keep one loop, but printed only with --json.
    Json json = Json::array();
    for (const game::ExamplePath& example : game::StoryExamples::ShortestPaths(story)) {
        // Blocks are GUID objects in the example and are turned into strings for the output;
        // Answers are plain numbers and go in directly.
        Json blocks = Json::array();
        for (const engine::Guid& g : example.Blocks) blocks.push_back(g.ToString());
        json.push_back({{"Ending", example.Ending.ToString()},
                        {"IsReachable", example.IsReachable},
                        {"Answers", example.Answers},
                        {"Blocks", std::move(blocks)}});
        // The JSON entry is complete at this point; the rest of the loop is the text form.
        if (isJson) continue;
        std::printf("ending %s:", example.Ending.ToString().c_str());
        // An unreachable ending still gets its line, so the output accounts for each example
        // returned.
        if (!example.IsReachable) std::printf(" no path reaches it");
        for (int answer : example.Answers) std::printf(" %d", answer);
        std::printf("\n  blocks:");
        for (const engine::Guid& g : example.Blocks) std::printf(" %s", g.ToString().c_str());
        std::printf("\n");
    }
    // In text mode all lines are already out, and the collected array is simply dropped.
    if (!isJson) return;
    std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Checks all arguments before reading any file, so a mistyped option is reported without loading
// the story.
int RunPaths(const std::vector<std::string>& args) {
    relaytool::StoryOptions options;
    std::vector<std::string> rest;
    if (std::string error = relaytool::TakeStoryOptions(args, options, rest); !error.empty())
        return relaytool::Fail("paths", error, 2);
    bool isJson = false, isExample = false;
    // The flags may come in any order and may be combined: --example --json gives the examples as
    // JSON.
    for (const std::string& arg : rest) {
        if (arg == "--json") isJson = true;
        else if (arg == "--example") isExample = true;
        else return relaytool::Fail("paths", "unknown option '" + arg + "'", 2);
    }
    relaytool::StoryFiles files;
    game::StoryScript story;
    // Story and files are both filled by this one call; nothing below may use them if it returned
    // an error.
    if (std::string error = relaytool::LoadStory(options, files, story); !error.empty()) return relaytool::Fail("paths", error);
    // The examples need no path counting or reading times, so this returns before the exploration.
    if (isExample) {
        PrintExamples(story, isJson);
        return 0;
    }
    // With --language only that language is timed, otherwise each one the localization offers.
    const std::vector<std::string> languages =
        options.Language ? std::vector<std::string>{*options.Language} : game::Language::GetLanguages();
    game::StoryPathsReport report = game::StoryPaths::Explore(story, languages);
    if (isJson) PrintJson(report);
    else PrintText(files, report);
    return 0;
}

// The usage text spans two lines; the second is indented by hand to read as a continuation of the
// first.
const relaytool::CommandRegistration registration(
    "paths",
    "paths [--story FILE] [--terms FILE] [--assets DIR] [--language NAME] [--json] [--example]   count every path, per ending, with reading times;\n"
    "         with --example, the shortest answer list into each ending and the blocks it passes",
    RunPaths);

} // namespace
