#pragma once
// Collects the cost of every frame of a run and writes it as text: one line a frame (number,
// update, rebuild, draw and total in milliseconds), then the slowest frame and the 99th
// percentile of the totals, so that a hitch is visible from outside the app.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FrameCost.h"

namespace engine {

class FrameReport {
public:
    void Add(const FrameCost& cost) { frames.push_back(cost); }
    size_t size() const { return frames.size(); }
    // Totals in seconds; 0 when no frame was added.
    double SlowestTotal() const;
    double Percentile99Total() const;
    std::string Text() const;
    // False with `error` set when the file cannot be written.
    bool Write(const std::filesystem::path& file, std::string* error) const;

private:
    std::vector<FrameCost> frames;
};

} // namespace engine
