/*
 * Takes the shared options out of a command line and turns them into file paths, an installed term
 * table and a loaded story. There are two routes: ReadStoryFiles fills StoryFiles, from which
 * UseTerms and ReadStory then work, or LoadStory does it all through game::StoryLoad. Both use
 * FindStoryFiles and InstallTerms, so default paths and the language check are the same either
 * way. Installing a table and choosing a language change state shared by the whole process.
 */
#include "StoryInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ProgramFolders.h"
#include "engine/localization/Localization.h"
#include "engine/io/FileIO.h"
#include "game/settings/Language.h"
#include "game/story/StoryLoad.h"
#include "game/story/StoryReader.h"

namespace relaytool {

namespace {

// Keep in step with TakeStoryOptions, whose last branch takes any name accepted here but not
// tested there as the language.
bool IsStoryOption(const std::string& name) {
    return name == "--story" || name == "--terms" || name == "--assets" || name == "--language";
}

std::filesystem::path AssetFolder(const StoryOptions& options) {
    if (options.Assets) return *options.Assets;
    // A variable that is set but empty counts as not set.
    if (const char* fromEnvironment = std::getenv("RELAY_ASSETS"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return relay::DefaultAssetFolder();
}

// Each path falls back separately: with only --story given, the term table still comes from the
// asset folder.
void FindStoryFiles(const StoryOptions& options, StoryFiles& files) {
    const std::filesystem::path assets = AssetFolder(options);
    files.StoryPath = options.Story.value_or(assets / "resources" / "data.xml");
    files.TermsPath = options.Terms.value_or(assets / "localization" / "terms.csv");
}

std::string InstallTerms(const StoryOptions& options, engine::TermTable table) {
    // Installed before the language check, because GetLanguages is passed no table. An unknown
    // language is therefore reported with the new table already in place.
    engine::Localization::Instance().SetTermTable(std::move(table));
    if (options.Language) {
        std::vector<std::string> languages = game::Language::GetLanguages();
        if (std::find(languages.begin(), languages.end(), *options.Language) == languages.end())
            return "the term table has no language '" + *options.Language + "'";
        game::Language::SetCurrentLanguage(*options.Language);
    }
    return {};
}

// A given reason is returned unchanged; an empty one gets a general message with the path.
std::string ReadFault(const std::filesystem::path& path, const char* what, const std::string& reason) {
    return reason.empty() ? path.string() + ": cannot read the " + what : reason;
}

} // namespace

std::string TakeStoryOptions(const std::vector<std::string>& args, StoryOptions& options, std::vector<std::string>& rest) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (!IsStoryOption(name)) {
            rest.push_back(name);
            continue;
        }
        if (i + 1 >= args.size()) return "option " + name + " needs a value";
        // The next argument is taken whatever it looks like, so "--story --json" makes "--json"
        // the path. If an option is repeated, the last value wins.
        const std::string& value = args[++i];
        if (name == "--story") options.Story = value;
        else if (name == "--terms") options.Terms = value;
        else if (name == "--assets") options.Assets = value;
        else options.Language = value;
    }
    return {};
}

std::string ReadStoryFiles(const StoryOptions& options, StoryFiles& files) {
    FindStoryFiles(options, files);
    // As the game reads them: regular files only, of a bounded size, so a pipe or a link to a
    // device is refused instead of blocking or reading on without end.
    engine::BoundedRead script = engine::ReadRegularFile(files.StoryPath, game::StoryReader::MaxFileBytes);
    // For a missing file the read's own error is dropped in favour of ReadFault's general message.
    if (!script.Bytes) return ReadFault(files.StoryPath, "story script", script.IsMissing ? "" : script.Error);
    engine::BoundedRead terms = engine::ReadRegularFile(files.TermsPath, engine::TermTable::MaxFileBytes);
    if (!terms.Bytes) return ReadFault(files.TermsPath, "term table", terms.IsMissing ? "" : terms.Error);
    // Both texts are stored only once both reads have succeeded; after a failure `files` has new
    // paths but its old texts.
    files.Script = std::move(*script.Bytes);
    files.TermsText = std::move(*terms.Bytes);
    return {};
}

std::string UseTerms(const StoryOptions& options, const StoryFiles& files) {
    engine::TermTableResult parsed = engine::TermTable::Parse(files.TermsText, files.TermsPath.string());
    if (!parsed.Table) return parsed.Error;
    return InstallTerms(options, std::move(*parsed.Table));
}

game::StoryScript ReadStory(const StoryFiles& files) {
    return game::StoryReader::ReadWithReviewBlocks(files.Script, files.StoryPath.string());
}

std::string LoadStory(const StoryOptions& options, StoryFiles& files, game::StoryScript& story) {
    FindStoryFiles(options, files);
    std::string languageFault;
    game::StoryLoadResult loaded =
        game::StoryLoad::Run(files.StoryPath, files.TermsPath, [&](std::optional<engine::TermTable>& table) {
            // The callback can return only a bool, so the message is kept in the outer variable
            // for the checks below.
            languageFault = InstallTerms(options, std::move(*table));
            // Moving the table out leaves the optional engaged, so it is emptied explicitly.
            table.reset();
            return languageFault.empty();
        });
    // The faults in the order the commands met them when the files were read one after the other.
    if (!loaded.IsScriptRead) return ReadFault(files.StoryPath, "story script", loaded.ScriptReadFault);
    if (!loaded.IsTermsRead) return ReadFault(files.TermsPath, "term table", loaded.TermsReadFault);
    if (!loaded.TermsFault.empty()) return loaded.TermsFault;
    if (!languageFault.empty()) return languageFault;
    // Faults in the script's content come last: with a bad script and an unknown language, the
    // language is reported.
    if (!loaded.Script) return loaded.ScriptFault;
    // `story` is assigned only here, so a failed load leaves the caller's object untouched.
    story = std::move(*loaded.Script);
    return {};
}

const char* TypeName(game::BlockItemType type) { return game::BlockItemTypeName(type); }

int Fail(const std::string& command, const std::string& message, int status) {
    std::fprintf(stderr, "relaytool %s: %s\n", command.c_str(), message.c_str());
    return status;
}

} // namespace relaytool
