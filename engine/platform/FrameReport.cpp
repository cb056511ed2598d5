/*
 * Turns the collected frame costs, held in seconds, into a text table in milliseconds with two
 * closing summary lines, and hands that text to an atomic file write. Frames are numbered from 1.
 */
#include "engine/platform/FrameReport.h"

#include <algorithm>
#include <cstdio>

#include "engine/io/FileIO.h"

namespace engine {

namespace {
std::string Milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds * 1000);
    return text;
}
} // namespace

double FrameReport::SlowestTotal() const {
    double slowest = 0;
    for (const FrameCost& f : frames) slowest = std::max(slowest, f.Total());
    return slowest;
}

double FrameReport::Percentile99Total() const {
    // Besides giving 0 for no frames, this keeps size() - 1 below from wrapping around.
    if (frames.empty()) return 0;
    std::vector<double> totals;
    totals.reserve(frames.size());
    for (const FrameCost& f : frames) totals.push_back(f.Total());
    // Rounds down to an index: 10 totals give 0.99 * 9 = 8.91, so index 8, the second slowest.
    size_t at = static_cast<size_t>(0.99 * static_cast<double>(totals.size() - 1));
    // Puts the right value at `at` without a full sort; it reorders, hence the copy.
    std::nth_element(totals.begin(), totals.begin() + static_cast<std::ptrdiff_t>(at), totals.end());
    return totals[at];
}

std::string FrameReport::Text() const {
    std::string text = "frame update_ms rebuild_ms draw_ms total_ms\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const FrameCost& f = frames[i];
        text += std::to_string(i + 1) + " " + Milliseconds(f.Update) + " " + Milliseconds(f.Rebuild) + " " +
                Milliseconds(f.Draw) + " " + Milliseconds(f.Total()) + "\n";
    }
    text += "max_ms " + Milliseconds(SlowestTotal()) + "\n";
    text += "p99_ms " + Milliseconds(Percentile99Total()) + "\n";
    return text;
}

bool FrameReport::Write(const std::filesystem::path& file, std::string* error) const {
    WriteResult written = WriteFileAtomically(file, Text());
    if (!written.Ok && error) *error = written.Error;
    return written.Ok;
}

} // namespace engine
