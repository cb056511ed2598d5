#pragma once
// Test fixture: installs a term table in the process-wide localisation service and removes it
// (and every language handler) afterwards.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/localization/Localization.h"
#include "game/settings/Language.h"

class StoryTestTerms : public testing::Test {
protected:
    void TearDown() override {
        game::Language::RemoveAllHandlersForTesting();
        engine::Localization::ResetInstance();
    }

    // Rows of (key, English, Russian); every text is written as a quoted field.
    static void UseTerms(const std::vector<std::vector<std::string>>& rows) {
        // A table needs a row; steps without texts are read against one no step names.
        std::string csv = rows.empty() ? "Key,English,Russian\nCommon/unused,,\n" : "Key,English,Russian\n";
        for (const auto& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) csv += (i ? "," : "") + Quoted(row[i]);
            csv += "\n";
        }
        UseTermText(csv);
    }

    static void UseTermText(const std::string& csv) {
        auto result = engine::TermTable::Parse(csv, "terms.csv");
        ASSERT_TRUE(result.Table) << result.Error;
        engine::Localization::Instance().SetTermTable(std::move(*result.Table));
    }

private:
    static std::string Quoted(const std::string& text) {
        std::string quoted = "\"";
        for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        return quoted + "\"";
    }
};
