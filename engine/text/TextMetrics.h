#pragma once
// The size a text takes when laid out, in layout units, without producing its glyphs.
namespace engine {

struct TextMetrics {
    float Width = 0;  // widest line, trailing spaces not counted
    float Height = 0; // 0 for an empty text
    int LineCount = 0;
    bool operator==(const TextMetrics&) const = default;
};

} // namespace engine
