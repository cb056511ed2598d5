#pragma once
// Greedy line breaking over shaped clusters. The caller shapes a paragraph (a run of text without
// explicit newlines), groups its glyphs into clusters and marks where the line-break rules allow a
// break; this picks the lines. Widths are integers in shaping units so that a sum never depends
// on the order it was taken in: a text laid out at exactly its measured width keeps its lines.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::detail {

struct BreakCluster {
    int64_t Advance = 0;
    bool IsSpace = false;       // a breaking space: does not count at the end of a line
    bool CanBreakAfter = false; // a break opportunity follows this cluster
};

struct LineSpan {
    size_t First = 0; // first cluster of the line
    size_t End = 0;   // one past the last cluster, trailing spaces included
    int64_t Width = 0; // without trailing spaces
};

// wrapWidth <= 0 means no wrapping. A paragraph with no clusters is one empty line. A line that
// has no break opportunity is broken between clusters; a single cluster wider than the line gets
// a line of its own, as nothing smaller can be placed.
std::vector<LineSpan> BreakLines(const std::vector<BreakCluster>& clusters, int64_t wrapWidth);

} // namespace engine::detail
