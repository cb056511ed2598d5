#include "engine/text/detail/LineBreaker.h"

namespace engine::detail {
namespace {

// Finds the end of the line that starts at `first`.
LineSpan NextLine(const std::vector<BreakCluster>& clusters, size_t first, int64_t wrapWidth) {
    int64_t width = 0;        // everything so far, spaces included
    int64_t contentWidth = 0; // up to the last cluster that is not a space
    bool hasBreak = false;
    LineSpan atBreak;
    for (size_t k = first; k < clusters.size(); ++k) {
        const BreakCluster& cluster = clusters[k];
        if (!cluster.IsSpace) {
            const int64_t widened = width + cluster.Advance;
            const bool overflows = wrapWidth > 0 && widened > wrapWidth && k > first;
            if (overflows) return hasBreak ? atBreak : LineSpan{first, k, contentWidth};
            contentWidth = widened;
        }
        width += cluster.Advance;
        if (cluster.CanBreakAfter) {
            hasBreak = true;
            atBreak = LineSpan{first, k + 1, contentWidth};
        }
    }
    return LineSpan{first, clusters.size(), contentWidth};
}

} // namespace

std::vector<LineSpan> BreakLines(const std::vector<BreakCluster>& clusters, int64_t wrapWidth) {
    std::vector<LineSpan> lines;
    if (clusters.empty()) {
        lines.push_back(LineSpan{});
        return lines;
    }
    for (size_t first = 0; first < clusters.size();) {
        lines.push_back(NextLine(clusters, first, wrapWidth));
        first = lines.back().End;
    }
    return lines;
}

} // namespace engine::detail
