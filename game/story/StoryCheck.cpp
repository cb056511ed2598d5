/*
 * Checks a story script against its term table and gathers the problems as a list of findings.
 * Checker parses the terms, scans the script for lines and raw attributes, reads it again with
 * StoryReader, then pairs the two views by GUID so that a fault in a step can be given its line.
 * Checking the steps fills usedKeys, which the later search for unused terms reads, so that order
 * must stay. A malformed script ends the run before the blocks are checked.
 */
#include "game/story/StoryCheck.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/localization/TermTable.h"
#include "engine/xml/XmlReader.h"
#include "game/story/BlockItem.h"
#include "game/story/ComicEndings.h"
#include "game/story/ReviewBlocks.h"
#include "game/story/StoryReader.h"

namespace game {

namespace {

struct ScannedAttribute {
    std::string Name;
    std::string Value;
};

// What the light pass sees of an Item: its line and its attributes as written.
struct ScannedItem {
    int Line = 0;
    std::vector<ScannedAttribute> Attributes;

    // The first attribute of that name wins; the pointer is into Attributes and lasts only while
    // that vector is unchanged.
    const ScannedAttribute* Find(std::string_view name) const {
        for (const auto& attribute : Attributes)
            if (attribute.Name == name) return &attribute;
        return nullptr;
    }
};

struct ScannedBlock {
    int Line = 0;
    std::optional<std::string> GuidText;
    std::vector<ScannedItem> Items;
};

struct ScannedScript {
    std::vector<ScannedBlock> Blocks;
    int ErrorLine = 0; // line of malformed XML, 0 when the document is well formed
};

// Walks the document the way the story reader does (a Block element's Items up to the end tag
// with the block's name), keeping only lines and attributes.
ScannedScript ScanScript(std::string_view bytes) {
    ScannedScript script;
    engine::XmlReader reader(bytes, engine::XmlBlankText::Skipped);
    while (reader.Read()) {
        if (reader.NodeType() != engine::XmlNodeType::Element || reader.Name() != "Block") continue;
        ScannedBlock block;
        block.Line = reader.LineNumber();
        for (const auto& attribute : reader.Attributes())
            if (attribute.Name == "GUID" && !block.GuidText) block.GuidText = std::string(attribute.Value);
        const std::string elementName(reader.Name());
        // An empty element has no end tag; entering the loop for it would run on and take the
        // Items of the next block.
        if (!reader.IsEmptyElement()) {
            // Items count at any depth, and their order here is what lets CheckBlocks pair step k
            // with Item k.
            while (reader.Read()) {
                if (reader.NodeType() == engine::XmlNodeType::Element && reader.Name() == "Item") {
                    ScannedItem& item = block.Items.emplace_back(ScannedItem{reader.LineNumber(), {}});
                    for (const auto& attribute : reader.Attributes())
                        item.Attributes.push_back({std::string(attribute.Name), std::string(attribute.Value)});
                }
                else if (reader.NodeType() == engine::XmlNodeType::EndElement && reader.Name() == elementName)
                    break;
            }
        }
        script.Blocks.push_back(std::move(block));
    }
    if (reader.HasError()) script.ErrorLine = reader.ErrorLine();
    return script;
}

struct TermLine {
    std::string Key;
    int Line = 0;
};

// The key and starting line of every row of a term table that parsed. The table itself keeps no
// lines, and authors need them to find an unused term.
std::vector<TermLine> ScanTermLines(std::string_view text) {
    std::vector<TermLine> rows;
    // Skips a UTF-8 byte order mark; left in, it would hide the opening quote of a quoted first
    // header field, and line breaks inside that field would be taken for row ends.
    size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    int line = 1;
    bool isHeader = true;
    // LF, CRLF and CR alone, as the table reads them.
    auto atLineEnd = [&] { return i < text.size() && (text[i] == '\n' || text[i] == '\r'); };
    auto skipLineEnd = [&] {
        // Both tests run in turn, so CR LF is consumed as one line end and counted once.
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
        ++line;
    };
    while (i < text.size()) {
        if (atLineEnd()) {
            skipLineEnd();
            continue;
        }
        // The line is taken before the fields are read, since a quoted field can span lines and
        // advance the count.
        TermLine row{{}, line};
        // text[i] is in range at each turn: the outer loop ensures it for the first field, the
        // test after the comma for the rest.
        for (int field = 0;; ++field) {
            std::string value;
            if (text[i] == '"') {
                for (++i; i < text.size(); ++i) {
                    if (text[i] == '"') {
                        // A doubled quote stands for one quote and the field goes on: "a""b" gives
                        // a"b.
                        if (i + 1 < text.size() && text[i + 1] == '"') {
                            value += '"';
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // In CR LF only the LF is counted, as the CR is passed over when an LF
                    // follows; a lone CR counts by itself.
                    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
                    value += text[i];
                }
            }
            while (i < text.size() && text[i] != ',' && !atLineEnd()) value += text[i++];
            if (field == 0) row.Key = value;
            if (i >= text.size() || text[i] != ',') break;
            // A comma as the last character ends the row; without this test the next turn would
            // read past the text.
            if (++i >= text.size()) break;
        }
        if (atLineEnd()) skipLineEnd();
        if (isHeader) isHeader = false;
        else rows.push_back(std::move(row));
    }
    return rows;
}

// "terms.csv:12: fault" -> 12; 0 when the message names no line.
int LineOfTermError(const std::string& error, const std::string& source) {
    // Reads the digits after the source name and its colon. For "terms.csv:12: fault" start is 10
    // and the loop builds 1, then 12; a message with no digit there gives 0.
    if (!error.starts_with(source + ":")) return 0;
    size_t start = source.size() + 1;
    int line = 0;
    for (size_t i = start; i < error.size() && error[i] >= '0' && error[i] <= '9'; ++i) line = line * 10 + (error[i] - '0');
    return line;
}

bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Keys the game reads from code rather than from steps of the script.
bool IsKeyUsedByCode(const std::string& key) {
    // The review blocks use these Quest keys, but AddAll does not put them in DocumentOrder, so
    // CheckStep never records their keys as used.
    return !key.starts_with(BlockItem::KeyPrefix) || key == "Quest/id_etc" || key.starts_with("Quest/id_review_");
}

const char* TypeName(BlockItemType type) {
    switch (type) {
    case BlockItemType::Text: return "Text";
    case BlockItemType::Select: return "Select";
    case BlockItemType::Wait: return "Wait";
    default: return "Unknown";
    }
}

// One text attribute of a step that the game shows.
struct ShownText {
    const char* Attribute;
    std::optional<std::string_view> Key;
};

// The keys are views into the step, so the result must not outlive it. An Unknown step gives no
// texts, so its keys are neither checked nor recorded as used.
std::vector<ShownText> ShownTexts(const BlockItem& step) {
    switch (step.Type()) {
    case BlockItemType::Text:
    case BlockItemType::Wait: return {{"Text", step.TextID()}};
    case BlockItemType::Select: return {{"Select1", step.Text1ID()}, {"Select2", step.Text2ID()}};
    default: return {};
    }
}

// Serves a single Run, which moves findings out at its end. It keeps a reference to the input, and
// scannedOf points into scanned.Blocks, so both must stay in place while it works.
class Checker {
public:
    explicit Checker(const StoryCheckInput& input) : input(input) {}

    std::vector<StoryFinding> Run() {
        LoadTerms();
        scanned = ScanScript(input.Script);
        StoryReadReport read = StoryReader::ReadAll(input.Script);
        ReportStructuralFaults(read.Faults);
        // A document cut short would make every answer into its missing part look broken.
        if (read.IsMalformed) return std::move(findings);
        story = std::move(read.Script);
        // Added before CheckBlocks so that an answer of the script leading to a review block finds
        // its target.
        ReviewBlocks::AddAll(story.Blocks);
        MatchScannedBlocks();
        CheckBlocks();
        CheckComicEndings();
        CheckUnusedTerms();
        SortByPlace();
        return std::move(findings);
    }

private:
    void Add(FindingSeverity severity, std::string code, bool isInTerms, int line, engine::Guid block, std::string key,
             std::string message) {
        findings.push_back({severity, std::move(code), isInTerms ? input.TermsName : input.ScriptName, line, block,
                            std::move(key), std::move(message)});
    }
    void Error(std::string code, int line, engine::Guid block, std::string key, std::string message) {
        Add(FindingSeverity::Error, std::move(code), false, line, block, std::move(key), std::move(message));
    }
    void Warning(std::string code, int line, engine::Guid block, std::string key, std::string message) {
        Add(FindingSeverity::Warning, std::move(code), false, line, block, std::move(key), std::move(message));
    }

    void LoadTerms() {
        engine::TermTableResult result = engine::TermTable::Parse(std::string(input.Terms), input.TermsName);
        for (const std::string& warning : result.Warnings) {
            const int line = LineOfTermError(warning, input.TermsName);
            // The message without its "file:line: ", which the finding carries.
            const size_t start = warning.find(": ", input.TermsName.size()) + 2;
            // The search for ": " starts at the colon after the name. In "terms.csv:12: fault"
            // that colon is followed by 1, so the match is at 12, start is 14 and "fault" remains.
            Add(FindingSeverity::Warning, "bad-text", true, line, {}, {}, warning.substr(start));
        }
        if (result.Table) {
            terms = std::move(*result.Table);
            return;
        }
        // terms stays empty from here on, so CheckText reports only absent attributes and
        // CheckUnusedTerms does nothing.
        Add(FindingSeverity::Error, "bad-terms", true, LineOfTermError(result.Error, input.TermsName), {}, {},
            "the term table cannot be read (" + result.Error + "); texts are not checked");
    }

    // Faults the game's reader would stop at. The check reads on past them: what follows is
    // checked against the blocks that could be read.
    void ReportStructuralFaults(const std::vector<StoryFault>& faults) {
        for (const StoryFault& fault : faults) {
            Error(fault.Code, fault.Line, fault.Block, {}, fault.Message);
            // An answer with a bad GUID is left empty by the reader; the line is kept so that
            // CheckAnswerTarget does not report it a second time.
            if (fault.Code == "bad-guid") faultyAnswerLines.insert(fault.Line);
        }
    }

    // The light pass and the reader walk the same document: a block read is the first scanned
    // block with its GUID (a duplicate keeps its first definition).
    void MatchScannedBlocks() {
        for (const ScannedBlock& block : scanned.Blocks) {
            std::optional<engine::Guid> guid = block.GuidText ? engine::Guid::Parse(*block.GuidText) : std::nullopt;
            if (guid && story.BlockLines.contains(*guid)) scannedOf.emplace(*guid, &block);
        }
    }

    const ScannedBlock* ScannedOf(const engine::Guid& guid) const {
        auto found = scannedOf.find(guid);
        return found == scannedOf.end() ? nullptr : found->second;
    }

    // Collects the targets of all final choices first, review blocks included, then reports in
    // document order. A block counts as reached when any answer names it, even one in a block that
    // is itself unreachable: two blocks leading only to each other get no warning.
    void CheckBlocks() {
        std::set<engine::Guid> targets;
        for (const auto& [guid, block] : story.Blocks) {
            const BlockItem& last = block[block.Count() - 1];
            if (last.Type() == BlockItemType::Select) {
                targets.insert(last.Block1());
                targets.insert(last.Block2());
            }
        }
        for (const engine::Guid& guid : story.DocumentOrder) {
            const Block& block = story.Blocks.at(guid);
            const int blockLine = story.BlockLines.at(guid);
            const ScannedBlock* scannedBlock = ScannedOf(guid);
            if (guid != story.MainBlock && !targets.contains(guid))
                Warning("unreachable-block", blockLine, guid, {}, "no answer leads to block " + guid.ToString());
            for (int k = 0; k < block.Count(); ++k) {
                // With 3 Items and an appended ending the block has 4 steps; k = 3 has no Item and
                // is passed over. Without a scanned block no step is checked.
                const bool isScriptStep = scannedBlock && static_cast<size_t>(k) < scannedBlock->Items.size();
                if (!isScriptStep) continue; // the ending the reader appends
                CheckStep(guid, block[k], scannedBlock->Items[static_cast<size_t>(k)]);
            }
        }
    }

    void CheckStep(engine::Guid guid, const BlockItem& step, const ScannedItem& item) {
        if (step.Type() == BlockItemType::Unknown) {
            const ScannedAttribute* type = item.Find("Type");
            std::string what = type ? "Type \"" + type->Value + "\" is not Text, Select or Wait" : "the step has no Type";
            Warning("unknown-type", item.Line, guid, {}, what + "; the game shows it as an ending");
        }
        if (item.Find("Time")) {
            std::string message = step.Type() == BlockItemType::Wait
                                      ? "the reader ignores Time; a Wait step lasts no time, the next step follows after 1 s"
                                      : std::string("the reader ignores Time on a step of type ") + TypeName(step.Type());
            Warning("ignored-time", item.Line, guid, {}, message);
        }
        for (const ShownText& text : ShownTexts(step)) CheckText(guid, step, item, text);
        if (step.Type() == BlockItemType::Select) {
            CheckAnswerTarget(guid, item, 1, step.Block1());
            CheckAnswerTarget(guid, item, 2, step.Block2());
        }
        // Recorded whatever CheckText found, so a term with a fault is not reported as unused as
        // well.
        for (const ShownText& text : ShownTexts(step))
            if (text.Key) usedKeys.emplace(*text.Key);
    }

    // Looks the key up in each language column. A term absent from all of them is an error, one
    // blank in some is an error naming those languages, and one blank in all is only a warning.
    // With three languages and one blank, empty holds 1 of 3 and the error is given.
    void CheckText(engine::Guid guid, const BlockItem& step, const ScannedItem& item, const ShownText& text) {
        if (!text.Key) {
            Warning("empty-text", item.Line, guid, {},
                    std::string(TypeName(step.Type())) + " step without a " + text.Attribute + " attribute shows an empty text");
            return;
        }
        if (!terms) return;
        const std::string key(*text.Key);
        std::vector<std::string> missing, empty;
        for (int column = 0; column < static_cast<int>(terms->Languages().size()); ++column) {
            std::optional<std::string_view> found = terms->Find(key, column);
            if (!found) missing.push_back(terms->Languages()[static_cast<size_t>(column)]);
            else if (IsBlank(*found)) empty.push_back(terms->Languages()[static_cast<size_t>(column)]);
        }
        const size_t languageCount = terms->Languages().size();
        // Without languages both counts are 0 and would match, so the second test keeps every key
        // from being reported as missing.
        if (missing.size() == languageCount && languageCount > 0) {
            Error("missing-text", item.Line, guid, key, "the term table has no term " + key + " (attribute " + text.Attribute + ")");
        } else if (!empty.empty() && empty.size() < languageCount) {
            Error("missing-text", item.Line, guid, key, "term " + key + " has no text in " + JoinLanguages(empty));
        } else if (!empty.empty()) {
            Warning("empty-text", item.Line, guid, key, "term " + key + " is empty in every language");
        }
    }

    static std::string JoinLanguages(const std::vector<std::string>& languages) {
        std::string joined;
        for (size_t i = 0; i < languages.size(); ++i) joined += (i ? ", " : "") + languages[i];
        return joined;
    }

    // An empty target means the answer leads nowhere; a filled one must be in story.Blocks, which
    // by now also holds the review blocks.
    void CheckAnswerTarget(engine::Guid guid, const ScannedItem& item, int answer, engine::Guid target) {
        const std::string attribute = "Block" + std::to_string(answer);
        if (target.IsEmpty() && faultyAnswerLines.contains(item.Line)) return; // reported as bad-guid
        if (target.IsEmpty()) {
            Error("missing-block", item.Line, guid, {}, "answer " + std::to_string(answer) + " leads nowhere (no " + attribute + ")");
        } else if (!story.Blocks.contains(target)) {
            Error("missing-block", item.Line, guid, {},
                  "answer " + std::to_string(answer) + " leads to block " + target.ToString() + ", which does not exist");
        }
    }

    void CheckComicEndings() {
        for (const engine::Guid& guid : ComicEndings::Guids()) {
            const std::string set = "comic set " + std::to_string(ComicEndings::ComicSetOf(guid));
            auto block = story.Blocks.find(guid);
            if (block == story.Blocks.end()) {
                Error("comic-ending", 0, guid, {}, "block " + guid.ToString() + ", whose ending opens " + set + ", is missing");
            } else if (block->second[block->second.Count() - 1].Type() == BlockItemType::Select) {
                // AddAll gives its blocks no entry in BlockLines, but none of the comic GUIDs is
                // one of theirs, so at() here looks up a block of the script.
                Error("comic-ending", story.BlockLines.at(guid), guid, {},
                      "block " + guid.ToString() + " ends in a choice, but its ending should open " + set);
            }
        }
    }

    // Needs the complete usedKeys, so it runs after CheckBlocks. A key on several rows is reported
    // once for each row.
    void CheckUnusedTerms() {
        if (!terms) return;
        for (const TermLine& row : ScanTermLines(input.Terms)) {
            if (IsKeyUsedByCode(row.Key) || usedKeys.contains(row.Key)) continue;
            Add(FindingSeverity::Warning, "unused-term", true, row.Line, {}, row.Key, "no step uses term " + row.Key);
        }
    }

    void SortByPlace() {
        std::stable_sort(findings.begin(), findings.end(), [&](const StoryFinding& a, const StoryFinding& b) {
            const bool aInTerms = a.File != input.ScriptName, bInTerms = b.File != input.ScriptName;
            if (aInTerms != bInTerms) return bInTerms;
            return a.Line < b.Line;
        });
    }

    const StoryCheckInput& input;
    std::optional<engine::TermTable> terms;
    ScannedScript scanned;
    StoryScript story;
    std::unordered_set<std::string> usedKeys;
    std::set<int> faultyAnswerLines;
    std::unordered_map<engine::Guid, const ScannedBlock*> scannedOf;
    std::vector<StoryFinding> findings;
};

} // namespace

std::vector<StoryFinding> StoryCheck::Run(const StoryCheckInput& input) { return Checker(input).Run(); }

int StoryCheck::CountErrors(const std::vector<StoryFinding>& findings) {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                          [](const StoryFinding& f) { return f.Severity == FindingSeverity::Error; }));
}

} // namespace game
