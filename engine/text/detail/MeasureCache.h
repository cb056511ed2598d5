#pragma once
// A bounded cache of text measurements, least recently used entry out first. Keys hold a copy of
// the text, so a caller's buffer may change freely after asking.
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/text/TextMetrics.h"

namespace engine::detail {

struct MeasureKey {
    std::string Text;
    float FontSize = 0;
    float LineSpacing = 0;
    float WrapWidth = 0; // 0: not wrapped
    bool operator==(const MeasureKey&) const = default;
};

class MeasureCache {
public:
    explicit MeasureCache(size_t capacity) : capacity(capacity > 0 ? capacity : 1) {}

    std::optional<TextMetrics> Find(const MeasureKey& key);
    void Store(MeasureKey key, const TextMetrics& metrics);
    void Clear();
    size_t Size() const { return entries.size(); }

private:
    struct KeyHash {
        size_t operator()(const MeasureKey& key) const;
    };
    using Entry = std::pair<MeasureKey, TextMetrics>;

    size_t capacity;
    std::list<Entry> entries; // most recently used first
    std::unordered_map<MeasureKey, std::list<Entry>::iterator, KeyHash> index;
};

} // namespace engine::detail
