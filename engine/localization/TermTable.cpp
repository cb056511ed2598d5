#include "engine/localization/TermTable.h"

#include <algorithm>

namespace engine {

namespace {

struct Record {
    int Line = 0; // where the record starts
    std::vector<std::string> Fields;
};

struct CsvError {
    int Line;
    std::string Fault;
};

// Splits CSV text into records, RFC 4180 style. Throws CsvError on bad quoting.
class CsvScanner {
public:
    explicit CsvScanner(std::string_view text) : text(text) {}

    // False at the end of the text. Blank lines are skipped.
    bool Next(Record& record) {
        while (pos < text.size() && IsLineEnd()) SkipLineEnd();
        if (pos >= text.size()) return false;
        record.Line = line;
        record.Fields.clear();
        while (true) {
            record.Fields.push_back(ReadField());
            if (pos >= text.size()) return true;
            if (text[pos] == ',') {
                ++pos;
                continue;
            }
            SkipLineEnd();
            return true;
        }
    }

private:
    bool IsLineEnd() const {
        return text[pos] == '\n' || (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n');
    }
    void SkipLineEnd() {
        pos += text[pos] == '\r' ? 2 : 1;
        ++line;
    }

    // Fields are cut out of the text in whole runs rather than built a character at a time.
    std::string ReadField() {
        if (pos < text.size() && text[pos] == '"') return ReadQuotedField();
        size_t start = pos;
        while (pos < text.size() && text[pos] != ',' && !IsLineEnd()) {
            if (text[pos] == '"') throw CsvError{line, "quote inside an unquoted field (quote the whole field and double the quote)"};
            ++pos;
        }
        return std::string(text.substr(start, pos - start));
    }

    std::string ReadQuotedField() {
        int openLine = line;
        ++pos;
        std::string field;
        size_t run = pos; // start of the characters not yet copied into the field
        while (true) {
            if (pos >= text.size()) throw CsvError{openLine, "quoted field is never closed"};
            char c = text[pos];
            if (c == '"') {
                field.append(text.substr(run, pos - run));
                if (pos + 1 < text.size() && text[pos + 1] == '"') {
                    field.push_back('"');
                    pos += 2;
                    run = pos;
                    continue;
                }
                ++pos;
                break;
            }
            if (IsLineEnd()) {
                field.append(text.substr(run, pos - run));
                SkipLineEnd();
                field.push_back('\n');
                run = pos;
                continue;
            }
            ++pos;
        }
        if (pos < text.size() && text[pos] != ',' && !IsLineEnd())
            throw CsvError{line, "text after the closing quote of a field"};
        return field;
    }

    std::string_view text;
    size_t pos = 0;
    int line = 1;
};

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

// Spreadsheet programs on old Macs end lines with CR alone. The scanner reads LF and CRLF, so a
// table with any CR is first brought to LF (CRLF and lone CR alike); tables without one, the
// usual case, are read as they are.
std::string_view WithLfLineEnds(std::string_view text, std::string& storage) {
    if (text.find('\r') == std::string_view::npos) return text;
    storage.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            storage.push_back(text[i]);
            continue;
        }
        storage.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return storage;
}

} // namespace

TermTableResult TermTable::Parse(std::string_view text, std::string_view sourceName) {
    TermTable table;
    std::string lfText;
    CsvScanner scanner(WithLfLineEnds(WithoutByteOrderMark(text), lfText));
    Record record;
    auto fail = [&](int line, const std::string& fault) {
        return TermTableResult{std::nullopt, std::string(sourceName) + ":" + std::to_string(line) + ": " + fault};
    };
    try {
        if (!scanner.Next(record)) return fail(1, "empty table: the header \"Key,<language>,...\" is missing");
        if (record.Fields[0] != "Key") return fail(record.Line, "the header must start with \"Key\"");
        if (record.Fields.size() < 2) return fail(record.Line, "the header names no language");
        for (size_t i = 1; i < record.Fields.size(); ++i) {
            const std::string& language = record.Fields[i];
            if (language.empty()) return fail(record.Line, "language column " + std::to_string(i + 1) + " has no name");
            if (table.LanguageIndex(language) >= 0) return fail(record.Line, "language \"" + language + "\" appears twice");
            table.languages.push_back(language);
        }
        const int headerLine = record.Line;
        const size_t columns = record.Fields.size();
        std::vector<int> lineOfRow;
        // At most one row a line: sized once, the key index never rehashes while it fills.
        const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        table.rowOfKey.reserve(lines);
        table.rows.reserve(lines);
        lineOfRow.reserve(lines);
        while (scanner.Next(record)) {
            if (record.Fields.size() != columns)
                return fail(record.Line, "row has " + std::to_string(record.Fields.size()) + " fields, the header has " +
                                             std::to_string(columns));
            std::string& key = record.Fields[0];
            if (key.empty()) return fail(record.Line, "row has an empty key");
            auto [first, isNew] = table.rowOfKey.emplace(std::move(key), table.rows.size());
            if (!isNew)
                return fail(record.Line, "duplicate key \"" + first->first + "\" (first on line " +
                                             std::to_string(lineOfRow[first->second]) + ")");
            lineOfRow.push_back(record.Line);
            table.rows.emplace_back(std::make_move_iterator(record.Fields.begin() + 1),
                                    std::make_move_iterator(record.Fields.end()));
        }
        // A header alone is a table cut short, not a language without texts.
        if (table.rows.empty()) return fail(headerLine, "the table has a header and no terms");
    } catch (const CsvError& error) {
        return fail(error.Line, error.Fault);
    }
    return {std::move(table), {}};
}

int TermTable::LanguageIndex(std::string_view language) const {
    for (size_t i = 0; i < languages.size(); ++i)
        if (languages[i] == language) return static_cast<int>(i);
    return -1;
}

const std::string* TermTable::Find(std::string_view key, int languageIndex) const {
    if (languageIndex < 0 || languageIndex >= static_cast<int>(languages.size())) return nullptr;
    auto row = rowOfKey.find(key);
    if (row == rowOfKey.end()) return nullptr;
    return &rows[row->second][languageIndex];
}

} // namespace engine
