// relaytool stats: the size of a story: blocks, steps by kind, choices and endings, and the words
// and characters of its texts in each language (every term a step shows, counted once).
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Command.h"
#include "StoryInput.h"
#include "game/settings/Language.h"
#include "game/story/ComicEndings.h"
#include "game/story/StoryError.h"
#include "game/story/StoryPaths.h"

namespace {

using Json = nlohmann::ordered_json;

// Running totals for one language. Measure adds to them text by text and nothing resets them in
// between.
struct TextSize {
    std::string Language;
    int64_t Words = 0;
    int64_t Characters = 0; // code points
};

struct StoryStats {
    int Blocks = 0;
    std::map<std::string, int> StepsByType; // steps from the script, by the kind the reader gave them
    int Endings = 0;
    int ComicEndings = 0;
    int Terms = 0; // distinct terms shown by steps
    std::vector<TextSize> Texts;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Adds one text to the totals in `size`. A word is a run of bytes between blanks, so "Hi  you"
// gives 2 words and 7 characters: the second blank in a row starts nothing new. Only the four
// blanks of IsSpace split words, so text written without them counts as one word.
void Measure(const std::string& text, TextSize& size) {
    bool isInWord = false;
    for (char c : text) {
        // In UTF-8 each byte of a character after the first has the form 10xxxxxx. Skipping those
        // counts code points: "é" is the bytes C3 A9, and only C3 is counted.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++size.Characters;
        if (!IsSpace(c) && !isInWord) ++size.Words;
        // Set after the word test, which needs to know how the previous byte ended.
        isInWord = !IsSpace(c);
    }
}

// Collects the term keys of the script's steps. The set keeps a key used by several steps only
// once, so its text is measured once per language.
std::set<std::string> ShownKeys(const game::StoryScript& story) {
    std::set<std::string> keys;
    // Each GUID in DocumentOrder must have an entry in Blocks, as at() throws otherwise.
    for (const engine::Guid& guid : story.DocumentOrder) {
        const game::Block& block = story.Blocks.at(guid);
        for (int k = 0; k < game::StoryPaths::ScriptStepCount(block); ++k) {
            const game::BlockItem& step = block[k];
            // A Select step shows up to two texts of its own, other kinds one. An Unknown step
            // adds nothing, even if it carries a TextID.
            if (step.Type() == game::BlockItemType::Select) {
                if (step.Text1ID()) keys.emplace(*step.Text1ID());
                if (step.Text2ID()) keys.emplace(*step.Text2ID());
            } else if (step.Type() != game::BlockItemType::Unknown && step.TextID()) {
                keys.emplace(*step.TextID());
            }
        }
    }
    return keys;
}

StoryStats Collect(const game::StoryScript& story, const std::vector<std::string>& languages) {
    StoryStats stats;
    stats.Blocks = static_cast<int>(story.DocumentOrder.size());
    // Seeds the four kinds with zero, so that a kind the story lacks is still printed and
    // PrintText can call at("Select") without it throwing.
    for (const char* type : {"Text", "Select", "Wait", "Unknown"}) stats.StepsByType[type] = 0;
    for (const engine::Guid& guid : story.DocumentOrder) {
        const game::Block& block = story.Blocks.at(guid);
        for (int k = 0; k < game::StoryPaths::ScriptStepCount(block); ++k) ++stats.StepsByType[relaytool::TypeName(block[k].Type())];
        // A block whose last item is a Select goes on to a choice; one that closes with another
        // kind is counted as an ending. The block must hold at least one item for this index to be
        // valid.
        if (block[block.Count() - 1].Type() == game::BlockItemType::Select) continue;
        ++stats.Endings;
        if (game::ComicEndings::ComicSetOf(guid) != game::ComicEndings::NoComicSet) ++stats.ComicEndings;
    }
    const std::set<std::string> keys = ShownKeys(story);
    stats.Terms = static_cast<int>(keys.size());
    // GetLocalization takes only a key and answers in the current language, so the loop has to
    // switch that shared setting and put it back afterwards.
    const std::string previous = game::Language::CurrentLanguage();
    for (const std::string& language : languages) {
        game::Language::SetCurrentLanguage(language);
        TextSize size{language};
        for (const std::string& key : keys) Measure(game::Language::GetLocalization(key), size);
        stats.Texts.push_back(size);
    }
    game::Language::SetCurrentLanguage(previous);
    return stats;
}

void PrintText(const StoryStats& stats) {
    // The 8 is fixed text, not taken from `stats`, so it has to be kept in step by hand.
    std::printf("blocks: %d (and the 8 blocks of the review conversation)\n", stats.Blocks);
    std::printf("steps:");
    // The map sorts by name, so the order is Select, Text, Unknown, Wait.
    for (const auto& [type, count] : stats.StepsByType) std::printf(" %s %d", type.c_str(), count);
    std::printf("\nchoices: %d\nendings: %d, %d of them with comics\nterms shown: %d\n", stats.StepsByType.at("Select"),
                stats.Endings, stats.ComicEndings, stats.Terms);
    for (const TextSize& size : stats.Texts)
        std::printf("%s: %lld words, %lld characters\n", size.Language.c_str(), static_cast<long long>(size.Words),
                    static_cast<long long>(size.Characters));
}

void PrintJson(const StoryStats& stats) {
    Json steps = Json::object();
    for (const auto& [type, count] : stats.StepsByType) steps[type] = count;
    Json texts = Json::array();
    for (const TextSize& size : stats.Texts)
        texts.push_back({{"Language", size.Language}, {"Words", size.Words}, {"Characters", size.Characters}});
    Json json{{"Blocks", stats.Blocks},   {"Steps", std::move(steps)}, {"Endings", stats.Endings},
              {"ComicEndings", stats.ComicEndings}, {"Terms", stats.Terms}, {"Texts", std::move(texts)}};
    // With the replace handler, invalid UTF-8 in a text becomes U+FFFD, where the default handler
    // would throw. Other non-ASCII text is written unescaped.
    std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Returns 2 for a faulty command line, 1 when the story cannot be loaded and 0 on success. All
// arguments are checked before a file is opened.
int RunStats(const std::vector<std::string>& args) {
    relaytool::StoryOptions options;
    std::vector<std::string> rest;
    if (std::string error = relaytool::TakeStoryOptions(args, options, rest); !error.empty())
        return relaytool::Fail("stats", error, 2);
    bool isJson = false;
    for (const std::string& arg : rest) {
        if (arg != "--json") return relaytool::Fail("stats", "unknown option '" + arg + "'", 2);
        isJson = true;
    }
    relaytool::StoryFiles files;
    game::StoryScript story;
    if (std::string error = relaytool::LoadStory(options, files, story); !error.empty()) return relaytool::Fail("stats", error);
    // A language given by option was already checked against the term table by LoadStory, so it
    // can be used as it is.
    const std::vector<std::string> languages =
        options.Language ? std::vector<std::string>{*options.Language} : game::Language::GetLanguages();
    StoryStats stats = Collect(story, languages);
    if (isJson) PrintJson(stats);
    else PrintText(stats);
    return 0;
}

const relaytool::CommandRegistration registration(
    "stats", "stats [--story FILE] [--terms FILE] [--assets DIR] [--language NAME] [--json]   blocks, steps, words and characters",
    RunStats);

} // namespace
