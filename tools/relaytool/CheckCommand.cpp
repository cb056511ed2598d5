// relaytool check: checks a story script and its term table for broken links, missing texts and
// forgotten blocks (game::StoryCheck), and prints the findings, one a line in the compiler style
// "file:line: error: ...", or as JSON with --json. Exit status 1 when there is an error, 0 when
// there are only warnings or nothing, 2 when the files cannot be read or the options are wrong.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Command.h"
#include "StoryInput.h"
#include "game/story/StoryCheck.h"

namespace {

using Json = nlohmann::ordered_json;

// Turns the result of game::StoryCheck into a report and an exit status. RunCheck first settles
// the options, then reads the files, runs the check once and hands the same findings to PrintText
// or PrintJson. Both printers take their severity words from SeverityName, where whatever is not
// an error counts as a warning, and both count warnings as the findings left over after the
// errors. The exit status comes from the findings alone, so choosing --json does not change it.
const char* SeverityName(game::FindingSeverity severity) {
    return severity == game::FindingSeverity::Error ? "error" : "warning";
}

std::string Place(const game::StoryFinding& finding) {
    return finding.Line > 0 ? finding.File + ":" + std::to_string(finding.Line) : finding.File;
}

void PrintText(const std::vector<game::StoryFinding>& findings) {
    for (const game::StoryFinding& finding : findings) {
        // Collects what the finding is about: "block X", "key Y" or "block X, key Y". When both
        // are empty, the brackets are left out as well.
        std::string about;
        if (!finding.Block.IsEmpty()) about += "block " + finding.Block.ToString();
        if (!finding.Key.empty()) about += (about.empty() ? "key " : ", key ") + finding.Key;
        // The temporary strings behind these c_str() calls live until the whole printf statement
        // ends, so they must stay inside it.
        std::printf("%s: %s: %s [%s]%s\n", Place(finding).c_str(), SeverityName(finding.Severity), finding.Message.c_str(),
                    finding.Code.c_str(), about.empty() ? "" : (" (" + about + ")").c_str());
    }
    const int errors = game::StoryCheck::CountErrors(findings);
    // With 15 findings of which 6 are errors, 9 warnings remain. The plural is used for zero too,
    // as in "0 errors, 5 warnings".
    const int warnings = static_cast<int>(findings.size()) - errors;
    std::printf("%d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
}

void PrintJson(const relaytool::StoryFiles& files, const std::vector<game::StoryFinding>& findings) {
    Json list = Json::array();
    for (const game::StoryFinding& finding : findings) {
        Json json;
        json["Severity"] = SeverityName(finding.Severity);
        json["Code"] = finding.Code;
        json["File"] = finding.File;
        json["Line"] = finding.Line;
        // A missing block or key is written as null, so each finding has the same set of fields.
        // The line is always a number, 0 included.
        json["Block"] = finding.Block.IsEmpty() ? Json() : Json(finding.Block.ToString());
        json["Key"] = finding.Key.empty() ? Json() : Json(finding.Key);
        json["Message"] = finding.Message;
        list.push_back(std::move(json));
    }
    const int errors = game::StoryCheck::CountErrors(findings);
    Json report{{"Story", files.StoryPath.string()},
                {"Terms", files.TermsPath.string()},
                {"Errors", errors},
                {"Warnings", static_cast<int>(findings.size()) - errors},
                {"Findings", std::move(list)}};
    // Messages can quote text from the story. The replace handler turns invalid UTF-8 into a
    // replacement character, where the default would throw and lose the whole report.
    std::string text = report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Passes 2 to Fail for wrong options and unreadable files, because 1 is reserved for a check that
// ran and found errors.
int RunCheck(const std::vector<std::string>& args) {
    relaytool::StoryOptions options;
    std::vector<std::string> rest;
    if (std::string error = relaytool::TakeStoryOptions(args, options, rest); !error.empty())
        return relaytool::Fail("check", error, 2);
    // The shared option parser accepts --language, so it has to be refused here by hand.
    if (options.Language) return relaytool::Fail("check", "the check covers every language; it takes no --language", 2);
    bool isJson = false;
    // What the shared parser did not take ends up in rest. Repeating --json is harmless, and the
    // first unknown option stops the command before any file is read.
    for (const std::string& arg : rest) {
        if (arg != "--json") return relaytool::Fail("check", "unknown option '" + arg + "'", 2);
        isJson = true;
    }
    relaytool::StoryFiles files;
    if (std::string error = relaytool::ReadStoryFiles(options, files); !error.empty())
        return relaytool::Fail("check", error, 2);

    std::vector<game::StoryFinding> findings = game::StoryCheck::Run(
        {files.Script, files.StoryPath.string(), files.TermsText, files.TermsPath.string()});
    if (isJson) PrintJson(files, findings);
    else PrintText(findings);
    return game::StoryCheck::CountErrors(findings) > 0 ? 1 : 0;
}

// Constructing this object adds the command to Commands() during static initialisation, before
// main() looks up the name. RunCheck is reached only through this entry.
const relaytool::CommandRegistration registration(
    "check", "check [--story FILE] [--terms FILE] [--assets DIR] [--json]   find broken links, missing texts, forgotten blocks",
    RunCheck);

} // namespace
