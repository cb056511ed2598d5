#pragma once
// The term table: every text key with its text in each language. Parsed from CSV text: a header
// "Key,<language>,<language>..." (one or more language columns, in the order the game offers
// them) and one term a row, UTF-8 (a byte-order mark is skipped), RFC 4180 quoting (a quoted
// field may hold commas, doubled quotes and line breaks), LF, CRLF or CR line ends alike. Line
// breaks inside a text are kept as LF. Blank lines are skipped. Immutable once parsed.
//
// The table keeps the text it was parsed from as its one buffer: quoted fields are unescaped in
// place (the unescaped text is never longer) and every key and text is a view into it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/localization/TermKeyIndex.h"

namespace engine {

struct TermTableResult;

class TermTable {
public:
    // Bounds far above any real table (the shipped one has two languages, a few thousand terms
    // and no text over 300 bytes), so a table made or damaged to be huge is an error of its
    // line rather than gigabytes of memory or seconds of layout.
    static constexpr size_t MaxFileBytes = 64u << 20;
    static constexpr size_t MaxLanguages = 64;
    static constexpr size_t MaxTextBytes = 16u << 10;

    TermTable() = default;

    // A broken table (bad quoting, a row with the wrong number of fields, an empty or duplicate
    // key, a missing or bad header, a header with no rows, more languages or a longer text than
    // the bounds above) is an error naming the source and the line. Pass the text by move to spare a copy.
    static TermTableResult Parse(std::string text, std::string_view sourceName);

    const std::vector<std::string>& Languages() const { return languages; }
    // Column of a language, or -1.
    int LanguageIndex(std::string_view language) const;
    // Text of a key in a language column; nullopt for an unknown key or column. The view lives
    // as long as the table.
    std::optional<std::string_view> Find(std::string_view key, int languageIndex) const;
    // Brings the index slot of `key` into the cache ahead of its Find: a caller about to look up
    // several keys asks for all of them first, so their cache misses overlap.
    void Prefetch(std::string_view key) const { index.Prefetch(TermKeyIndex::Hash(key)); }
    size_t Count() const { return rowCount; }

private:
    friend class TermTableParser;

    struct Cell {
        uint32_t Offset = 0;
        uint32_t Length = 0;
    };

    std::string CellName(size_t row, size_t column) const;
    static std::optional<std::string> OverlongCell(const TermTable& table, size_t row);
    static std::vector<std::string> BadTextWarnings(const TermTable& table, int headerLine,
                                                    const std::vector<int>& lineOfRow, std::string_view sourceName);

    std::string_view CellText(size_t row, size_t column) const {
        const Cell& cell = cells[row * (languages.size() + 1) + column];
        return std::string_view(text).substr(cell.Offset, cell.Length);
    }

    std::vector<std::string> languages;
    std::string text;        // the table's bytes, unescaped in place
    std::vector<Cell> cells; // row after row: the key, then one text per language
    size_t rowCount = 0;
    TermKeyIndex index;
};

struct TermTableResult {
    std::optional<TermTable> Table; // set on success
    std::string Error;              // "<source>:<line>: <fault>" on failure
    // Texts the game shows otherwise than written (bytes that are not UTF-8, NUL bytes), as
    // "<source>:<line>: <what>"; the table is good all the same.
    std::vector<std::string> Warnings;
};

} // namespace engine
