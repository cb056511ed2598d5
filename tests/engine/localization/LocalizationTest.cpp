/*
 * Drives the localization service through its term table, its current language and the file that
 * remembers the choice. Tables are parsed from text in memory, and each test gets its own
 * temporary folder to hand to the service as its data folder. A choice is stored there and a later
 * service reads it back, so several tests build a fresh service over the same folder. The last
 * test works on the process-wide instance instead.
 */
#include "engine/localization/Localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/io/FileIO.h"

using engine::Localization;
using engine::TermTable;

namespace {

// A parse error fails the test but does not stop it: the caller gets an empty table, so the
// missing result is not dereferenced.
TermTable Table(std::string_view text) {
    auto result = TermTable::Parse(std::string(text), "terms.csv");
    EXPECT_TRUE(result.Table) << result.Error;
    return result.Table ? std::move(*result.Table) : TermTable();
}

// The Russian text is four bytes, two Cyrillic letters. The blank row has both texts empty, to
// compare with a key that is not there at all.
const char* TwoLanguages = "Key,English,Russian\nCommon/yes,Yes,\xD0\x94\xD0\xB0\nCommon/blank,,\n";

class LocalizationTest : public testing::Test {
protected:
    // The test's name in the path keeps tests apart, and removing the folder first clears what an
    // aborted run may have left.
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("relay_localization_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Writes the text as given, with no line end added, so a case can choose its own. The
    // temporary stream closes at the end of the statement, before a service reads the file.
    void StoreLanguage(const std::string& text) { std::ofstream(folder / Localization::LanguageFileName) << text; }

    std::filesystem::path folder;
};

} // namespace

TEST_F(LocalizationTest, TranslatesInTheCurrentLanguage) {
    Localization service;
    service.SetTermTable(Table(TwoLanguages));
    EXPECT_EQ(service.Languages(), (std::vector<std::string>{"English", "Russian"}));
    EXPECT_EQ(service.CurrentLanguage(), "English") << "the first language without a stored choice";
    EXPECT_EQ(service.Translate("Common/yes"), "Yes");
    service.SetCurrentLanguage("Russian");
    EXPECT_EQ(service.Translate("Common/yes"), "\xD0\x94\xD0\xB0");
    EXPECT_EQ(service.Translate("Common/blank"), "");
    // Translate gives the same empty string for an unknown key as for a blank term.
    EXPECT_EQ(service.Translate("Common/unknown"), "");
}

TEST_F(LocalizationTest, ALanguageTheTableLacksGivesEmptyTexts) {
    Localization service;
    service.SetTermTable(Table(TwoLanguages));
    service.SetCurrentLanguage("German");
    EXPECT_EQ(service.CurrentLanguage(), "German");
    EXPECT_EQ(service.Translate("Common/yes"), "");
}

TEST_F(LocalizationTest, TheCurrentLanguageSurvivesANewServiceInstance) {
    {
        Localization first;
        first.SetTermTable(Table(TwoLanguages));
        // The folder must be known before the language is set, as the choice is to be written
        // there.
        first.SetDataFolder(folder);
        first.SetCurrentLanguage("Russian");
    }
    // The order of the two set-up calls must not matter.
    Localization tableFirst;
    tableFirst.SetTermTable(Table(TwoLanguages));
    tableFirst.SetDataFolder(folder);
    EXPECT_EQ(tableFirst.CurrentLanguage(), "Russian");
    Localization folderFirst;
    folderFirst.SetDataFolder(folder);
    folderFirst.SetTermTable(Table(TwoLanguages));
    EXPECT_EQ(folderFirst.CurrentLanguage(), "Russian");
    EXPECT_EQ(folderFirst.Translate("Common/yes"), "\xD0\x94\xD0\xB0");
}

TEST_F(LocalizationTest, AStoredLanguageTheTableLacksFallsBackToTheFirst) {
    struct Case {
        const char* Label;
        const char* Stored; // nullptr: no file
        const char* Expected;
    };
    // The stored name counts without its line end, CRLF included, but must otherwise match a
    // language exactly: "russian" does not select Russian.
    Case cases[] = {
        {"no file", nullptr, "English"},
        {"stored Russian with CRLF", "Russian\r\n", "Russian"},
        {"language no longer offered", "German\n", "English"},
        {"empty file", "", "English"},
        {"case differs", "russian\n", "English"},
    };
    for (const auto& c : cases) {
        // Clears the file of the case before, so that a null Stored really means no file; removing
        // a file that is not there is no error.
        std::filesystem::remove(folder / Localization::LanguageFileName);
        if (c.Stored) StoreLanguage(c.Stored);
        Localization service;
        service.SetDataFolder(folder);
        service.SetTermTable(Table(TwoLanguages));
        EXPECT_EQ(service.CurrentLanguage(), c.Expected) << c.Label;
    }
}

TEST_F(LocalizationTest, AChoiceMadeThisRunIsKeptWhenTheTableIsReplaced) {
    StoreLanguage("English\n");
    Localization service;
    service.SetDataFolder(folder);
    service.SetTermTable(Table(TwoLanguages));
    service.SetCurrentLanguage("Russian");
    service.SetTermTable(Table(TwoLanguages));
    EXPECT_EQ(service.CurrentLanguage(), "Russian");
    // The file began as English, so this shows that the choice was written, with a line end, and
    // that the second table did not undo it.
    EXPECT_EQ(engine::ReadTextFile(folder / Localization::LanguageFileName), "Russian\n");
}

TEST_F(LocalizationTest, LoadingABrokenTableKeepsThePreviousOneAndReportsTheLine) {
    Localization service;
    service.SetTermTable(Table(TwoLanguages));
    std::ofstream(folder / "terms.csv") << "Key,English\nCommon/yes,Yes\nCommon/yes,Again\n";
    std::string error = service.LoadTermTable(folder / "terms.csv");
    EXPECT_EQ(error, (folder / "terms.csv").string() + ":3: duplicate key \"Common/yes\" (first on line 2)");
    // The broken table has one language and the earlier one two, so a count of 2 shows which is in
    // use.
    EXPECT_EQ(service.Languages().size(), 2u);
    EXPECT_EQ(service.LoadTermTable(folder / "missing.csv"), (folder / "missing.csv").string() + ": cannot read the term table");
}

TEST_F(LocalizationTest, TheProcessWideInstanceCanBeReset) {
    Localization::Instance().SetTermTable(Table(TwoLanguages));
    EXPECT_EQ(Localization::Instance().Translate("Common/yes"), "Yes");
    // After the reset the instance has no terms, which also keeps this table from reaching later
    // tests in the same process.
    Localization::ResetInstance();
    EXPECT_EQ(Localization::Instance().Translate("Common/yes"), "");
    EXPECT_TRUE(Localization::Instance().Languages().empty());
}
