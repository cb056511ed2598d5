#include "engine/text/detail/MeasureCache.h"

#include <bit>
#include <cstdint>
#include <functional>

namespace engine::detail {

size_t MeasureCache::KeyHash::operator()(const MeasureKey& key) const {
    size_t hash = std::hash<std::string_view>{}(key.Text);
    for (float value : {key.FontSize, key.LineSpacing, key.WrapWidth})
        hash = hash * 0x100000001B3ull ^ std::bit_cast<uint32_t>(value);
    return hash;
}

std::optional<TextMetrics> MeasureCache::Find(const MeasureKey& key) {
    const auto found = index.find(key);
    if (found == index.end()) return std::nullopt;
    entries.splice(entries.begin(), entries, found->second);
    return found->second->second;
}

void MeasureCache::Store(MeasureKey key, const TextMetrics& metrics) {
    if (const auto found = index.find(key); found != index.end()) {
        found->second->second = metrics;
        entries.splice(entries.begin(), entries, found->second);
        return;
    }
    if (entries.size() >= capacity) {
        index.erase(entries.back().first);
        entries.pop_back();
    }
    entries.emplace_front(std::move(key), metrics);
    index.emplace(entries.front().first, entries.begin());
}

void MeasureCache::Clear() {
    index.clear();
    entries.clear();
}

} // namespace engine::detail
