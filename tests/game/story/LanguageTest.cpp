/*
 * Checks the shared table of terms: looking up text in the current language and telling handlers
 * when that language changes. The language and the handlers are static state, so every call here
 * acts on the same ones. A change to a different name runs the handlers before SetCurrentLanguage
 * returns, and they already see the new language.
 */
#include "game/settings/Language.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "StoryTestTerms.h"

using game::Language;

namespace {

class LanguageTest : public StoryTestTerms {
protected:
    void SetUp() override { UseTerms({{"Common/yes", "Yes", "\xD0\x94\xD0\xB0"}, {"Common/blank", "", ""}}); }
};

} // namespace

TEST_F(LanguageTest, LooksTermsUpInTheCurrentLanguage) {
    EXPECT_EQ(Language::GetLanguages(), (std::vector<std::string>{"English", "Russian"}));
    EXPECT_EQ(Language::CurrentLanguage(), "English");
    EXPECT_EQ(Language::GetLocalization("Common/yes"), "Yes");
    EXPECT_EQ(Language::GetLocalization("Common/unknown"), "");
    EXPECT_EQ(Language::GetLocalization(""), "");
    Language::SetCurrentLanguage("Russian");
    EXPECT_EQ(Language::GetLocalization("Common/yes"), "\xD0\x94\xD0\xB0");
}

TEST_F(LanguageTest, EachChangeRaisesOneEventAndTheSameValueNone) {
    std::vector<std::string> seen;
    Language::AddOnLanguageChanged([&] { seen.push_back("first:" + Language::CurrentLanguage()); });
    Language::AddOnLanguageChanged([&] { seen.push_back("second:" + Language::CurrentLanguage()); });
    Language::SetCurrentLanguage("English");
    EXPECT_TRUE(seen.empty()) << "already current";
    Language::SetCurrentLanguage("Russian");
    Language::SetCurrentLanguage("Russian");
    // Differs from the current name only in case, yet counts as a change, even though GetLanguages
    // does not list that spelling.
    Language::SetCurrentLanguage("russian");
    EXPECT_EQ(seen, (std::vector<std::string>{"first:Russian", "second:Russian", "first:russian", "second:russian"}))
        << "in the order added; the comparison is ordinal";
}

TEST_F(LanguageTest, RemovedHandlersAreNotCalledAndAHandlerMayRemoveItself) {
    int once = 0;
    int always = 0;
    // Declared before the handler, which captures it by reference: the id is known only once the
    // handler has been added, and is read only when the language changes.
    Language::HandlerId onceId = 0;
    onceId = Language::AddOnLanguageChanged([&] {
        ++once;
        Language::RemoveOnLanguageChanged(onceId);
    });
    Language::HandlerId alwaysId = Language::AddOnLanguageChanged([&] { ++always; });
    Language::SetCurrentLanguage("Russian");
    Language::SetCurrentLanguage("English");
    EXPECT_EQ(once, 1);
    EXPECT_EQ(always, 2);
    Language::RemoveOnLanguageChanged(alwaysId);
    // Removing an id that is already gone must do nothing.
    Language::RemoveOnLanguageChanged(alwaysId);
    Language::SetCurrentLanguage("Russian");
    EXPECT_EQ(always, 2);
}

// Each of the 8 threads adds 50 handlers and removes the 25 with an odd index, so 200 must remain.
// An addition lost in a race would lower the count, a lost removal would raise it.
TEST_F(LanguageTest, HandlersAddedFromManyThreadsAreAllKept) {
    std::atomic<int> calls = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                auto id = Language::AddOnLanguageChanged([&] { ++calls; });
                if (i % 2) Language::RemoveOnLanguageChanged(id);
            }
        });
    // All threads have to finish first, so that the change meets the final list of handlers.
    for (auto& thread : threads) thread.join();
    Language::SetCurrentLanguage("Russian");
    EXPECT_EQ(calls, 8 * 25);
}
