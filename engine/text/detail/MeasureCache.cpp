/*
 * Keeps text measurements in a list ordered by last use, with a hash index from each key to its
 * list node. Find and Store both splice the node they touch to the front, which leaves the
 * iterators held in the index valid. Every change must keep list and index in step.
 */
#include "engine/text/detail/MeasureCache.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace engine::detail {

namespace {
// std::bit_cast, which libc++ 13 (the browser build's) lacks.
uint32_t BitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

size_t MeasureCache::KeyHash::operator()(const MeasureKey& key) const {
    size_t hash = std::hash<std::string_view>{}(key.Text);
    for (float value : {key.FontSize, key.LineSpacing, key.WrapWidth})
        hash = hash * 0x100000001B3ull ^ BitsOf(value);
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
        // The index entry goes first, because its key is read from the node that pop_back
        // destroys.
        index.erase(entries.back().first);
        entries.pop_back();
    }
    entries.emplace_front(std::move(key), metrics);
    // The key was moved into the list, so the index copies it from there.
    index.emplace(entries.front().first, entries.begin());
}

void MeasureCache::Clear() {
    index.clear();
    entries.clear();
}

} // namespace engine::detail
