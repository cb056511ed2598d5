/*
 * Feeds CSV text to the term table parser and checks the table, the error or the warnings it
 * returns. Good input is looked up again by key and language; a broken table must give no table
 * and one exact message with the file name and line. Bytes that are not UTF-8 and NUL bytes do not
 * refuse a table, they add warnings. Most inputs are literals or built in a loop, and two come
 * from fixture files.
 */
#include "engine/localization/TermTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/FileIO.h"

using engine::TermTable;

namespace {

// Reports a parse error as a failure that does not end the test, then hands back an empty table so
// that the lookups after it still have something to work on.
TermTable ParseOrFail(std::string_view text) {
    auto result = TermTable::Parse(std::string(text), "terms.csv");
    EXPECT_TRUE(result.Table) << result.Error;
    return result.Table ? std::move(*result.Table) : TermTable();
}

std::string TextOf(const TermTable& table, std::string_view key, std::string_view language) {
    std::optional<std::string_view> text = table.Find(key, table.LanguageIndex(language));
    return text ? std::string(*text) : "<none>";
}

std::filesystem::path FixturePath(const char* name) {
    // The source tree's fixtures when the test runs without RELAY_FIXTURES.
    const char* folder = std::getenv("RELAY_FIXTURES");
    // An empty RELAY_FIXTURES counts as unset. The fallback climbs two folders from this source
    // file, which leads to tests/fixtures.
    std::filesystem::path fixtures = folder && *folder ? std::filesystem::path(folder)
                                                       : std::filesystem::path(__FILE__).parent_path() / "../../fixtures";
    return fixtures / "terms" / name;
}

} // namespace

TEST(TermTableTest, ReadsQuotedFieldsByteOrderMarkAndCrLf) {
    auto text = engine::ReadTextFile(FixturePath("small.csv"));
    ASSERT_TRUE(text);
    TermTable table = ParseOrFail(*text);
    EXPECT_EQ(table.Languages(), (std::vector<std::string>{"English", "Russian"}));
    EXPECT_EQ(table.Count(), 3u);
    EXPECT_EQ(TextOf(table, "Common/id_hello", "English"), "Hello") << "the byte-order mark is not part of the key";
    EXPECT_EQ(TextOf(table, "Quest/id00001", "English"), "Wait, what?");
    EXPECT_EQ(TextOf(table, "Quest/id00001", "Russian"), "He said \"no\"\nand left") << "CRLF in a text becomes LF";
    EXPECT_EQ(TextOf(table, "Quest/id00002", "English"), "");
    EXPECT_EQ(TextOf(table, "Quest/unknown", "English"), "<none>");
    EXPECT_EQ(TextOf(table, "Quest/id00002", "German"), "<none>");
}

TEST(TermTableTest, FieldRulesFollowRfc4180) {
    struct Case {
        const char* Row;
        std::vector<std::string> Texts;
    };
    // Spaces around an unquoted field belong to the text. Inside quotes a comma or a line end is
    // plain text and a doubled quote stands for one, so the field of four quotes reads as a single
    // quote. A lone CR within quotes comes back as LF.
    std::vector<Case> cases = {
        {"k,a,b", {"a", "b"}},
        {"k, a ,b ", {" a ", "b "}},
        {"k,\"\",\"\"\"\"", {"", "\""}},
        {"k,\"x\ny\",\"1,2\"", {"x\ny", "1,2"}},
        {"k,\"\n\n\",z", {"\n\n", "z"}},
        {"k,\"a\rb\",c", {"a\nb", "c"}},
    };
    for (const auto& c : cases) {
        TermTable table = ParseOrFail(std::string("Key,L1,L2\n") + c.Row + "\n");
        EXPECT_EQ(TextOf(table, "k", "L1"), c.Texts[0]) << c.Row;
        EXPECT_EQ(TextOf(table, "k", "L2"), c.Texts[1]) << c.Row;
    }
}

TEST(TermTableTest, LfCrLfAndCrLineEndsAndAByteOrderMarkReadAlike) {
    // Holds line ends in three roles: between rows, as a blank line, and inside a quoted text.
    const std::string lf = "Key,English,Russian\nQuest/a,\"one\ntwo\",A\n\nQuest/b,B,\"x,y\"\n";
    auto withLineEnd = [&](const std::string& end) {
        std::string text;
        // Replaces the line end inside the quotes too, so the expected "one\ntwo" also checks that
        // the parser turns line ends within a text into LF.
        for (char c : lf) text += c == '\n' ? end : std::string(1, c);
        return text;
    };
    struct Case {
        const char* Label;
        std::string Text;
    };
    // The mixed case ends its header with CRLF, has a CR inside the quotes, then one CR to end the
    // row and another for a blank line, and stops without a final line end.
    std::vector<Case> cases = {
        {"LF", lf},
        {"CRLF", withLineEnd("\r\n")},
        {"CR, as old Mac spreadsheets write", withLineEnd("\r")},
        {"CR with a byte-order mark", "\xEF\xBB\xBF" + withLineEnd("\r")},
        {"mixed", "Key,English,Russian\r\nQuest/a,\"one\rtwo\",A\r\rQuest/b,B,\"x,y\""},
    };
    for (const auto& c : cases) {
        TermTable table = ParseOrFail(c.Text);
        EXPECT_EQ(table.Languages(), (std::vector<std::string>{"English", "Russian"})) << c.Label;
        EXPECT_EQ(table.Count(), 2u) << c.Label;
        EXPECT_EQ(TextOf(table, "Quest/a", "English"), "one\ntwo") << c.Label;
        EXPECT_EQ(TextOf(table, "Quest/b", "Russian"), "x,y") << c.Label;
    }
}

TEST(TermTableTest, AnyNumberOfLanguageColumnsAndNoFinalLineEnd) {
    // Blank lines are skipped and not taken for rows with too few fields, and the last row ends
    // with the text.
    TermTable table = ParseOrFail("Key,English\n\nQuest/a,A\n\nQuest/b,B");
    EXPECT_EQ(table.Languages(), std::vector<std::string>{"English"});
    EXPECT_EQ(TextOf(table, "Quest/b", "English"), "B");
    TermTable wide = ParseOrFail("Key,English,Russian,German\r\nk,e,r,g\r\n");
    EXPECT_EQ(TextOf(wide, "k", "German"), "g");
}

// Builds a header with the given number of distinct languages: Header(2) is "Key,L0,L1".
std::string Header(int languages) {
    std::string header = "Key";
    for (int i = 0; i < languages; ++i) header += ",L" + std::to_string(i);
    return header;
}

TEST(TermTableTest, BrokenTablesNameTheFileAndTheLine) {
    struct Case {
        const char* Label;
        std::string Text;
        std::string Error;
    };
    std::vector<Case> cases = {
        {"empty", "", "terms.csv:1: empty table: the header \"Key,<language>,...\" is missing"},
        {"only a byte-order mark", "\xEF\xBB\xBF\n", "terms.csv:1: empty table: the header \"Key,<language>,...\" is missing"},
        {"header without languages", "Key\nk\n", "terms.csv:1: the header names no language"},
        {"a header and no rows", "Key,English,Russian\n", "terms.csv:1: the table has a header and no terms"},
        {"a header and blank lines", "\xEF\xBB\xBF\r\rKey,English\r\r", "terms.csv:3: the table has a header and no terms"},
        {"header not starting with Key", "Id,English\n", "terms.csv:1: the header must start with \"Key\""},
        {"unnamed language", "Key,English,\n", "terms.csv:1: language column 3 has no name"},
        {"language twice", "Key,English,English\n", "terms.csv:1: language \"English\" appears twice"},
        {"too few fields", "Key,English,Russian\na,1,2\nb,1\n", "terms.csv:3: row has 2 fields, the header has 3"},
        {"too many fields", "Key,English\na,\"1\n2\",3\n", "terms.csv:2: row has 3 fields, the header has 2"},
        {"line counted after a multi-line text", "Key,English\na,\"1\n2\"\nb\n", "terms.csv:4: row has 1 fields, the header has 2"},
        {"duplicate key", "Key,English\na,1\nb,2\na,3\n", "terms.csv:4: duplicate key \"a\" (first on line 2)"},
        {"duplicate key before a short row", "Key,English\na,1\na,2\nb\n", "terms.csv:3: duplicate key \"a\" (first on line 2)"},
        {"duplicate key before an empty key", "Key,English\na,1\na,2\n,3\n", "terms.csv:3: duplicate key \"a\" (first on line 2)"},
        {"duplicate key before bad quoting", "Key,English\na,1\na,2\nb,\"3\n", "terms.csv:3: duplicate key \"a\" (first on line 2)"},
        {"duplicate key on the last line", "Key,English\na,1\nb,2\na,3", "terms.csv:4: duplicate key \"a\" (first on line 2)"},
        {"empty key", "Key,English\n,1\n", "terms.csv:2: row has an empty key"},
        {"quote inside a field", "Key,English\na,say \"hi\"\n",
         "terms.csv:2: quote inside an unquoted field (quote the whole field and double the quote)"},
        {"text after closing quote", "Key,English\n\na,\"hi\" there\n", "terms.csv:3: text after the closing quote of a field"},
        {"more languages than a table may have", Header(65) + "\nk" + std::string(65, ',') + "\n",
         "terms.csv:1: the header names 65 languages, more than the 64 a table may have"},
        // Once a bad_alloc: ten thousand columns reserved for each of a million lines.
        {"many languages and a million blank lines", Header(10'000) + std::string(1'000'000, '\n'),
         "terms.csv:1: the header names 10000 languages, more than the 64 a table may have"},
        {"a text over the limit", "Key,English,Russian\na,1,2\n\nb,1,\"" + std::string(16 * 1024 + 1, 'x') + "\"\n",
         "terms.csv:4: the Russian text of \"b\" is 16385 bytes, more than the 16384 a text may have"},
        {"a key over the limit", "Key,English\n" + std::string(16 * 1024 + 1, 'k') + ",1\n",
         "terms.csv:2: a key of 16385 bytes, more than the 16384 a text may have"},
    };
    for (const auto& c : cases) {
        auto result = TermTable::Parse(c.Text, "terms.csv");
        EXPECT_FALSE(result.Table) << c.Label;
        EXPECT_EQ(result.Error, c.Error) << c.Label;
    }
}

TEST(TermTableTest, UnclosedQuoteNamesTheLineWhereTheFieldOpens) {
    auto text = engine::ReadTextFile(FixturePath("unclosed_quote.csv"));
    ASSERT_TRUE(text);
    // The text is already in memory, so the name passed here serves as the prefix of the message.
    auto result = TermTable::Parse(*text, "unclosed_quote.csv");
    EXPECT_FALSE(result.Table);
    EXPECT_EQ(result.Error, "unclosed_quote.csv:3: quoted field is never closed");
}

namespace {

// The other side of the limits tested above: exactly 64 languages and a text of exactly 16384
// bytes are accepted.
TEST(TermTableTest, LimitsAreInclusive) {
    std::string table = Header(64) + "\nk";
    // Just the first text is at the limit; the other 63 are one byte each, enough to give the row
    // as many fields as the header.
    for (int i = 0; i < 64; ++i) table += "," + std::string(i == 0 ? 16 * 1024 : 1, 'x');
    auto result = TermTable::Parse(table + "\n", "terms.csv");
    ASSERT_TRUE(result.Table) << result.Error;
    EXPECT_EQ(result.Table->Languages().size(), 64u);
    EXPECT_EQ(result.Table->Find("k", 0)->size(), 16u * 1024);
}

// Refused by their count before any two names are compared (the check of duplicate names once
// took 15 s over these).
TEST(TermTableTest, ManyLanguageNamesAreCheckedAtOnce) {
    // The row has 100000 commas and so 100001 fields, as many as the header, which leaves the
    // number of languages as the one fault.
    auto result = TermTable::Parse(Header(100'000) + "\nk" + std::string(100'000, ',') + "\n", "terms.csv");
    EXPECT_EQ(result.Error, "terms.csv:1: the header names 100000 languages, more than the 64 a table may have");
}

TEST(TermTableTest, BytesThatAreNotUtf8AndNulBytesAreWarnedOfWithTheirLine) {
    struct Case {
        const char* Label;
        std::string Text;
        std::vector<std::string> Warnings;
    };
    // Built by count, because a string made from a plain literal would end at the NUL.
    const std::string nul(1, '\0');
    std::vector<Case> cases = {
        {"clean, Cyrillic and emoji", "Key,English,Russian\na,Hi \xF0\x9F\x98\x80,\xD0\x96\n", {}},
        {"a stray byte", "Key,English,Russian\na,1,2\nb,bad \xFF,2\n",
         {"terms.csv:3: the English text of \"b\" has bytes that are not UTF-8 (at byte 4 of the text); they show as U+FFFD"}},
        {"a sequence cut short in a quoted text", "Key,English\na,\"one\ntwo \xD0\"\nb,2\n",
         {"terms.csv:2: the English text of \"a\" has bytes that are not UTF-8 (at byte 8 of the text); they show as U+FFFD"}},
        {"a NUL", "Key,English,Russian\na,1,x" + nul + "y\n",
         {"terms.csv:2: the Russian text of \"a\" holds a NUL byte (at byte 1 of the text); it is not shown"}},
        {"in a language's name", "Key,English,Ru\xFFssian\na,1,2\n",
         {"terms.csv:1: the name of language column 3 is not UTF-8 text; it shows as U+FFFD"}},
        {"in a key", "Key,English\nQuest/\xC0\x80,1\n",
         {"terms.csv:2: the key \"Quest/\xC0\x80\" has bytes that are not UTF-8 (at byte 6 of the text); they show as U+FFFD"}},
    };
    for (const Case& c : cases) {
        auto result = TermTable::Parse(c.Text, "terms.csv");
        // A warning must not cost the table: each of these inputs still parses.
        ASSERT_TRUE(result.Table) << c.Label << ": " << result.Error;
        EXPECT_EQ(result.Warnings, c.Warnings) << c.Label;
    }
}

TEST(TermTableTest, WarningsStopAtTwentyAndCountTheRest) {
    struct Case {
        const char* Label;
        std::string Header;
        std::string Row;
        const char* Last;
    };
    std::string badNames = "Key";
    // Thirty names stay below the limit of 64 languages, so the table is accepted and each name
    // gives one warning.
    for (int i = 0; i < 30; ++i) badNames += ",L" + std::to_string(i) + "\xFF";
    // Fifty rows with one bad text each give 20 warnings and 30 left over. In the second case the
    // rows hold empty texts, 30 commas for 30 languages, so the 30 names are all there is to warn
    // of: 20 shown and 10 left over.
    const Case cases[] = {
        {"texts", "Key,English", ",\xFF", "terms.csv: and 30 more texts like these"},
        {"language names first", badNames, std::string(30, ','), "terms.csv: and 10 more texts like these"},
    };
    for (const Case& c : cases) {
        std::string table = c.Header + "\n";
        for (int i = 0; i < 50; ++i) table += "k" + std::to_string(i) + c.Row + "\n";
        auto result = TermTable::Parse(table, "terms.csv");
        ASSERT_TRUE(result.Table) << c.Label << ": " << result.Error;
        // Twenty warnings and the closing line that counts the rest.
        ASSERT_EQ(result.Warnings.size(), 21u) << c.Label;
        EXPECT_EQ(result.Warnings.back(), c.Last) << c.Label;
    }
}

} // namespace
