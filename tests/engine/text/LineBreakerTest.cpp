/*
 * Checks how a row of measured clusters is split into lines no wider than a limit. Plain strings
 * are turned into clusters, broken, and the resulting spans are cut back out of the string, so a
 * case can state its expected lines as readable text with widths. Clusters wider than one unit are
 * tested apart, as the string helper cannot produce them.
 */
#include "engine/text/detail/LineBreaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::detail {
namespace {

// Every character is a cluster one unit wide; spaces and hyphens allow a break after them.
std::vector<BreakCluster> ClustersOf(const std::string& text) {
    std::vector<BreakCluster> clusters;
    // A space is marked both as a space and as a place to break. A hyphen only allows the break,
    // so its width still counts: "well-" is 5 wide.
    for (char c : text) clusters.push_back(BreakCluster{1, c == ' ', c == ' ' || c == '-'});
    return clusters;
}

struct LineText {
    std::string Text;
    // Excludes the spaces that end a line, though Text keeps them: "aaa " has width 3.
    int64_t Width;
    bool operator==(const LineText&) const = default;
};

std::vector<LineText> LinesOf(const std::string& text, int64_t wrap) {
    std::vector<LineText> result;
    // Spans are half open, from First up to but not including End. With one cluster per char,
    // cluster indices are also offsets into the text.
    for (const LineSpan& span : BreakLines(ClustersOf(text), wrap))
        result.push_back(LineText{text.substr(span.First, span.End - span.First), span.Width});
    return result;
}

struct BreakCase {
    const char* Name;
    std::string Text;
    // Zero means no wrapping.
    int64_t Wrap;
    std::vector<LineText> Lines;
};

class LineBreakerTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreakerTest, PicksTheExpectedLines) {
    const BreakCase& c = GetParam();
    EXPECT_EQ(LinesOf(c.Text, c.Wrap), c.Lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineBreakerTest, ::testing::Values(
    BreakCase{"EmptyIsOneEmptyLine", "", 5, {{"", 0}}},
    BreakCase{"NoWrapKeepsOneLine", "aaa bbb ccc", 0, {{"aaa bbb ccc", 11}}},
    BreakCase{"FitsExactly", "aaa bbb", 7, {{"aaa bbb", 7}}},
    BreakCase{"BreaksAfterTheSpace", "aaa bbb", 6, {{"aaa ", 3}, {"bbb", 3}}},
    BreakCase{"TrailingSpacesDoNotOverflow", "aaa     bbb", 3, {{"aaa     ", 3}, {"bbb", 3}}},
    BreakCase{"TrailingSpacesDoNotCountAtTheEnd", "aaa   ", 3, {{"aaa   ", 3}}},
    BreakCase{"TakesTheLastOpportunityThatFits", "aa bb cc dd", 8, {{"aa bb cc ", 8}, {"dd", 2}}},
    BreakCase{"BreaksAfterAHyphen", "well-known", 6, {{"well-", 5}, {"known", 5}}},
    BreakCase{"BreaksInsideAWordLongerThanTheLine", "abcdefgh", 3, {{"abc", 3}, {"def", 3}, {"gh", 2}}},
    BreakCase{"LongWordAfterAShortOne", "ab cdefgh", 4, {{"ab ", 2}, {"cdef", 4}, {"gh", 2}}},
    BreakCase{"WrapOfOneTakesOneClusterALine", "ab", 1, {{"a", 1}, {"b", 1}}},
    BreakCase{"LeadingSpacesCount", "  ab", 4, {{"  ab", 4}}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LineBreaker, ClusterWiderThanTheLineGetsALineOfItsOwn) {
    // The first cluster is 5 wide against a limit of 3 and cannot be split. It must still be
    // taken, overflowing its line, or breaking could never move past it.
    const std::vector<BreakCluster> clusters{{5, false, false}, {1, false, false}};
    const auto lines = BreakLines(clusters, 3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].End, 1u);
    EXPECT_EQ(lines[0].Width, 5);
    EXPECT_EQ(lines[1].Width, 1);
}

} // namespace
} // namespace engine::detail
