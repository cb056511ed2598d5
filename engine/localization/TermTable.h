#pragma once
// The term table: every text key with its text in each language. Parsed from CSV text: a header
// "Key,<language>,<language>..." (one or more language columns, in the order the game offers
// them) and one term a row, UTF-8 (a byte-order mark is skipped), RFC 4180 quoting (a quoted
// field may hold commas, doubled quotes and line breaks), LF, CRLF or CR line ends alike. Line
// breaks inside a text are kept as LF. Blank lines are skipped. Immutable once parsed.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct TermTableResult;

class TermTable {
public:
    TermTable() = default;

    // A broken table (bad quoting, a row with the wrong number of fields, an empty or duplicate
    // key, a missing or bad header, a header with no rows) is an error naming the source and
    // the line.
    static TermTableResult Parse(std::string_view text, std::string_view sourceName);

    const std::vector<std::string>& Languages() const { return languages; }
    // Column of a language, or -1.
    int LanguageIndex(std::string_view language) const;
    // Text of a key in a language column; nullptr for an unknown key or column.
    const std::string* Find(std::string_view key, int languageIndex) const;
    size_t Count() const { return rows.size(); }

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };

    std::vector<std::string> languages;
    std::vector<std::vector<std::string>> rows; // texts per row, one per language
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> rowOfKey;
};

struct TermTableResult {
    std::optional<TermTable> Table; // set on success
    std::string Error;              // "<source>:<line>: <fault>" on failure
};

} // namespace engine
