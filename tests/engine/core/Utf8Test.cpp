/*
 * Runs byte strings through the UTF-8 helpers and compares the exact bytes or code points that
 * come back. The sanitising cases form a table fed to one parameterised test, which also asks the
 * validator about each result; display text and decoding have plain tests of their own.
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct SanitiseCase {
    const char* Name;
    std::string Input;
    std::string Expected;
};

class Utf8SanitiseTest : public ::testing::TestWithParam<SanitiseCase> {};

TEST_P(Utf8SanitiseTest, ReplacesOnlyBrokenSequences) {
    const SanitiseCase& c = GetParam();
    const std::string result = SanitisedUtf8(c.Input);
    EXPECT_EQ(result, c.Expected);
    EXPECT_TRUE(IsValidUtf8(result));
}

// U+FFFD as its three UTF-8 bytes.
const std::string Replacement = "\xEF\xBF\xBD";

// One mark stands for each byte that cannot belong to a sequence: the overlong pair C0 AF gives
// two, the surrogate ED A0 80 three.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8SanitiseTest, ::testing::Values(
    SanitiseCase{"Ascii", "Hello", "Hello"},
    SanitiseCase{"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\x9F\xD1\x80\xD0\xB8"},
    SanitiseCase{"StrayContinuation", "a\x80" "b", "a" + Replacement + "b"},
    SanitiseCase{"TruncatedAtTheEnd", "a\xD0", "a" + Replacement},
    SanitiseCase{"Overlong", "\xC0\xAF", Replacement + Replacement},
    SanitiseCase{"Surrogate", "\xED\xA0\x80", Replacement + Replacement + Replacement},
    SanitiseCase{"BeyondUnicode", "\xF4\x90\x80\x80", Replacement + Replacement + Replacement + Replacement},
    SanitiseCase{"InvalidLeadByte", "\xFF", Replacement}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Utf8, PreparedForDisplayKeepsNewlinesAndDropsOtherControls) {
    // The length 13 keeps the final NUL in the input. The tab becomes a space and U+0085 stays as
    // a line break, while U+009B goes.
    EXPECT_EQ(PreparedForDisplay(std::string("a\tb\x01\n\r\x7F" "c\xC2\x85\xC2\x9B\0", 13)), "a b\n\rc\xC2\x85");
    EXPECT_EQ(PreparedForDisplay("\xFF"), Replacement);
    EXPECT_EQ(PreparedForDisplay("a\xEF\xBF\xBF" "b\xEF\xBF\xBE"), "a" + Replacement + "b" + Replacement)
        << "non-characters: the line breaker takes U+FFFF for the end of the text";
}

TEST(Utf8, DecodesEachLength) {
    const std::string text = "a\xD0\x96\xE2\x80\xA8\xF0\x9F\x98\x80";
    size_t length = 0;
    // Each offset is the previous one plus the length just decoded: 0, 1, 3, 6.
    EXPECT_EQ(DecodeUtf8(text, 0, &length), U'a');
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(DecodeUtf8(text, 1, &length), U'\u0416');
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(DecodeUtf8(text, 3, &length), U'\u2028');
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(DecodeUtf8(text, 6, &length), U'\U0001F600');
    EXPECT_EQ(length, 4u);
}

} // namespace
} // namespace engine
