#include "engine/localization/TermTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_set>

#include "engine/core/Utf8.h"

namespace engine {

namespace {

struct CsvError {
    int Line;
    std::string Fault;
};

// Spreadsheet programs on old Macs end lines with CR alone. The parser reads LF, so a table with
// any CR is first brought to LF in place (CRLF shrinks to LF, a lone CR becomes LF); tables
// without one, the usual case, are left as they are.
void ToLfLineEnds(std::string& text) {
    size_t out = text.find('\r');
    if (out == std::string::npos) return;
    for (size_t i = out; i < text.size(); ++i) {
        if (text[i] != '\r') {
            text[out++] = text[i];
            continue;
        }
        text[out++] = '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    text.resize(out);
}

// Lines with something on them: a record starts on one of these or not at all.
size_t LinesNotBlank(std::string_view text) {
    size_t count = !text.empty() && text[0] != '\n';
    for (const char* at = text.data(); (at = static_cast<const char*>(std::memchr(at, '\n', text.data() + text.size() - at)));) {
        ++at;
        if (at < text.data() + text.size() && *at != '\n') ++count;
    }
    return count;
}

} // namespace

// Cuts LF-ended CSV text into records of cells, RFC 4180 style, unescaping quoted fields in
// place. Throws CsvError on bad quoting.
class TermTableParser {
public:
    using Cell = TermTable::Cell;

    TermTableParser(std::string& text, size_t start) : text(text), pos(start) {}

    // Appends the fields of the next record to `cells` and sets `recordLine` to the line it
    // starts on; false at the end of the text. Blank lines are skipped.
    bool Next(std::vector<Cell>& cells, int& recordLine) {
        while (pos < text.size() && text[pos] == '\n') {
            ++pos;
            ++line;
        }
        if (pos >= text.size()) return false;
        recordLine = line;
        while (true) {
            cells.push_back(text[pos] == '"' ? ReadQuotedField() : ReadField());
            if (pos >= text.size()) return true;
            if (text[pos] == '\n') ++line;
            if (text[pos++] == '\n') return true;
        }
    }

private:
    static Cell CellOf(size_t start, size_t end) {
        return {static_cast<uint32_t>(start), static_cast<uint32_t>(end - start)};
    }

    Cell ReadField() {
        const char* data = text.data();
        const size_t start = pos;
        size_t i = pos;
        for (; i < text.size(); ++i) {
            const char c = data[i];
            if (c == ',' || c == '\n') break;
            if (c == '"') throw CsvError{line, "quote inside an unquoted field (quote the whole field and double the quote)"};
        }
        pos = i;
        return CellOf(start, i);
    }

    // The field's text is moved down over its quotes as it is read; it ends no later than the
    // closing quote, so nothing unread is overwritten.
    Cell ReadQuotedField() {
        const int openLine = line;
        const size_t start = ++pos;
        size_t out = start;
        while (true) {
            const void* found = std::memchr(text.data() + pos, '"', text.size() - pos);
            if (!found) throw CsvError{openLine, "quoted field is never closed"};
            const size_t quote = static_cast<size_t>(static_cast<const char*>(found) - text.data());
            line += static_cast<int>(std::count(text.begin() + static_cast<ptrdiff_t>(pos),
                                                text.begin() + static_cast<ptrdiff_t>(quote), '\n'));
            if (out != pos) std::memmove(text.data() + out, text.data() + pos, quote - pos);
            out += quote - pos;
            pos = quote + 1;
            if (pos < text.size() && text[pos] == '"') {
                text[out++] = '"';
                ++pos;
                continue;
            }
            break;
        }
        if (pos < text.size() && text[pos] != ',' && text[pos] != '\n')
            throw CsvError{line, "text after the closing quote of a field"};
        return CellOf(start, out);
    }

    std::string& text;
    size_t pos;
    int line = 1;
};

std::string TermTable::CellName(size_t row, size_t column) const {
    const std::string key(CellText(row, 0));
    return column == 0 ? "the key \"" + key + "\"" : "the " + languages[column - 1] + " text of \"" + key + "\"";
}

// A cell longer than a text may be, as the fault to report, or nullopt.
std::optional<std::string> TermTable::OverlongCell(const TermTable& table, size_t row) {
    for (size_t column = 0; column <= table.languages.size(); ++column) {
        const size_t length = table.CellText(row, column).size();
        if (length > MaxTextBytes)
            return (column == 0 ? "a key of " + std::to_string(length) + " bytes"
                                : table.CellName(row, column) + " is " + std::to_string(length) + " bytes") +
                   ", more than the " + std::to_string(MaxTextBytes) + " a text may have";
    }
    return std::nullopt;
}

// Bytes the game cannot show as they are: a sequence that is not UTF-8 shows as U+FFFD, a NUL
// is dropped. Worth a word to the writer, not worth refusing the table. The text is checked
// whole first, so a clean table costs one pass.
std::vector<std::string> TermTable::BadTextWarnings(const TermTable& table, int headerLine,
                                                    const std::vector<int>& lineOfRow, std::string_view sourceName) {
    constexpr size_t MostWarnings = 20;
    std::vector<std::string> warnings;
    const std::string_view whole = table.text;
    if (whole.find('\0') == std::string_view::npos && FirstInvalidUtf8(whole) == std::string_view::npos)
        return warnings;
    size_t more = 0;
    auto warn = [&](int line, const std::string& what) {
        if (warnings.size() < MostWarnings) warnings.push_back(std::string(sourceName) + ":" + std::to_string(line) + ": " + what);
        else ++more;
    };
    for (size_t column = 0; column < table.languages.size(); ++column) {
        const std::string& name = table.languages[column];
        if (name.find('\0') == std::string::npos && FirstInvalidUtf8(name) == std::string::npos) continue;
        warn(headerLine, "the name of language column " + std::to_string(column + 2) + " is not UTF-8 text; it shows as U+FFFD");
    }
    for (size_t row = 0; row < table.rowCount; ++row) {
        for (size_t column = 0; column <= table.languages.size(); ++column) {
            const std::string_view cell = table.CellText(row, column);
            const size_t nul = cell.find('\0');
            const size_t invalid = FirstInvalidUtf8(cell);
            if (nul == std::string_view::npos && invalid == std::string_view::npos) continue;
            const std::string what = invalid < nul ? " has bytes that are not UTF-8 (at byte " + std::to_string(invalid) +
                                                         " of the text); they show as U+FFFD"
                                                   : " holds a NUL byte (at byte " + std::to_string(nul) +
                                                         " of the text); it is not shown";
            warn(lineOfRow[row], table.CellName(row, column) + what);
        }
    }
    if (more > 0) warnings.push_back(std::string(sourceName) + ": and " + std::to_string(more) + " more texts like these");
    return warnings;
}

TermTableResult TermTable::Parse(std::string source, std::string_view sourceName) {
    auto fail = [&](int line, const std::string& fault) {
        return TermTableResult{std::nullopt, std::string(sourceName) + ":" + std::to_string(line) + ": " + fault};
    };
    // Cells keep 32-bit offsets.
    if (source.size() > std::numeric_limits<uint32_t>::max()) return fail(1, "the table is larger than 4 GiB");
    TermTable table;
    table.text = std::move(source);
    ToLfLineEnds(table.text);
    const std::string_view text = table.text;
    auto field = [&](const Cell& cell) { return text.substr(cell.Offset, cell.Length); };
    TermTableParser parser(table.text, text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    try {
        std::vector<Cell> header;
        int headerLine = 0;
        if (!parser.Next(header, headerLine)) return fail(1, "empty table: the header \"Key,<language>,...\" is missing");
        if (field(header[0]) != "Key") return fail(headerLine, "the header must start with \"Key\"");
        if (header.size() < 2) return fail(headerLine, "the header names no language");
        if (header.size() - 1 > MaxLanguages)
            return fail(headerLine, "the header names " + std::to_string(header.size() - 1) + " languages, more than the " +
                                        std::to_string(MaxLanguages) + " a table may have");
        std::unordered_set<std::string_view> named;
        for (size_t i = 1; i < header.size(); ++i) {
            const std::string_view language = field(header[i]);
            if (language.empty()) return fail(headerLine, "language column " + std::to_string(i + 1) + " has no name");
            if (!named.insert(language).second)
                return fail(headerLine, "language \"" + std::string(language) + "\" appears twice");
            table.languages.emplace_back(language);
        }
        const size_t columns = header.size();
        // At most one row a line that is not blank, and a row takes at least a byte a field:
        // sized once, neither the cells nor the index grow while they fill, and a million blank
        // lines reserve nothing.
        const size_t rows = std::min(LinesNotBlank(text), text.size() / columns + 1);
        table.cells.reserve(rows * columns);
        table.index.Reserve(rows);
        std::vector<int> lineOfRow;
        lineOfRow.reserve(rows);
        auto keyOf = [&table](uint32_t row) { return table.CellText(row, 0); };
        // A row's key goes into the index a few rows later, its slot asked for in the meantime:
        // the index outgrows the cache, and a slot read straight away would stall the parse on
        // every row. The rows waiting so are always placed before any later fault is reported,
        // so faults still come in the order of the table.
        constexpr size_t Ahead = 8;
        std::array<std::pair<uint32_t, uint32_t>, Ahead> waiting{}; // (row, hash), oldest at `first`
        size_t first = 0, waitingCount = 0;
        auto placeWaiting = [&](size_t keep) -> std::optional<TermTableResult> {
            for (; waitingCount > keep; --waitingCount, first = (first + 1) % Ahead) {
                const auto [row, hash] = waiting[first];
                const std::string_view key = table.CellText(row, 0);
                if (auto earlier = table.index.Insert(key, hash, row, keyOf))
                    return fail(lineOfRow[row], "duplicate key \"" + std::string(key) + "\" (first on line " +
                                                    std::to_string(lineOfRow[*earlier]) + ")");
            }
            return std::nullopt;
        };
        try {
            int line = 0;
            while (parser.Next(table.cells, line)) {
                const size_t fields = table.cells.size() - table.rowCount * columns;
                const std::string_view key = fields == columns ? table.CellText(table.rowCount, 0) : std::string_view();
                if (fields != columns || key.empty()) {
                    if (auto duplicate = placeWaiting(0)) return *duplicate;
                    if (fields != columns)
                        return fail(line, "row has " + std::to_string(fields) + " fields, the header has " +
                                              std::to_string(columns));
                    return fail(line, "row has an empty key");
                }
                if (std::optional<std::string> tooLong = OverlongCell(table, table.rowCount)) {
                    if (auto duplicate = placeWaiting(0)) return *duplicate;
                    return fail(line, *tooLong);
                }
                const uint32_t hash = TermKeyIndex::Hash(key);
                table.index.Prefetch(hash);
                if (auto duplicate = placeWaiting(Ahead - 1)) return *duplicate;
                waiting[(first + waitingCount++) % Ahead] = {static_cast<uint32_t>(table.rowCount), hash};
                lineOfRow.push_back(line);
                ++table.rowCount;
            }
        } catch (const CsvError&) {
            if (auto duplicate = placeWaiting(0)) return *duplicate;
            throw;
        }
        if (auto duplicate = placeWaiting(0)) return *duplicate;
        // A header alone is a table cut short, not a language without texts.
        if (table.rowCount == 0) return fail(headerLine, "the table has a header and no terms");
        TermTableResult result{std::nullopt, {}, BadTextWarnings(table, headerLine, lineOfRow, sourceName)};
        result.Table = std::move(table);
        return result;
    } catch (const CsvError& error) {
        return fail(error.Line, error.Fault);
    }
}

int TermTable::LanguageIndex(std::string_view language) const {
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i] == language) return static_cast<int>(i);
    return -1;
}

std::optional<std::string_view> TermTable::Find(std::string_view key, int languageIndex) const {
    if (languageIndex < 0 || languageIndex >= static_cast<int>(languages.size())) return std::nullopt;
    std::optional<uint32_t> row = index.Find(key, [this](uint32_t r) { return CellText(r, 0); });
    if (!row) return std::nullopt;
    return CellText(*row, static_cast<size_t>(languageIndex) + 1);
}

} // namespace engine
