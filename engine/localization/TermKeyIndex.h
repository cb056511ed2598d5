#pragma once
// The term table's key index: an open-addressing hash table from a key to its row. It holds
// only row numbers and hashes; the keys themselves stay in the table's text, reached through
// the `keyOf(row)` callable each operation is given. Sized once for the rows expected (it grows
// if more come), so filling it does not rehash.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

class TermKeyIndex {
public:
    void Reserve(size_t rows) {
        size_t size = 16;
        while (size < rows * 2) size *= 2;
        if (size > slots.size()) Rehash(size);
    }

    static uint32_t Hash(std::string_view key) { return static_cast<uint32_t>(std::hash<std::string_view>{}(key)); }

    // Asks for the slot of a key's hash to be brought into the cache ahead of its Insert.
    void Prefetch(uint32_t hash) const {
        if (!slots.empty()) __builtin_prefetch(&slots[hash & Mask()]);
    }

    // The row that already holds `key` (whose Hash is `hash`), or nullopt after adding `key` as
    // `row`.
    template <class KeyOf>
    std::optional<uint32_t> Insert(std::string_view key, uint32_t hash, uint32_t row, const KeyOf& keyOf) {
        if ((count + 1) * 2 > slots.size()) Rehash(slots.empty() ? 16 : slots.size() * 2);
        for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            Slot& slot = slots[i];
            if (slot.RowPlusOne == 0) {
                slot = {hash, row + 1};
                ++count;
                return std::nullopt;
            }
            if (slot.Hash == hash && keyOf(slot.RowPlusOne - 1) == key) return slot.RowPlusOne - 1;
        }
    }

    template <class KeyOf>
    std::optional<uint32_t> Find(std::string_view key, const KeyOf& keyOf) const {
        if (slots.empty()) return std::nullopt;
        const uint32_t hash = Hash(key);
        for (size_t i = hash & Mask();; i = (i + 1) & Mask()) {
            const Slot& slot = slots[i];
            if (slot.RowPlusOne == 0) return std::nullopt;
            if (slot.Hash == hash && keyOf(slot.RowPlusOne - 1) == key) return slot.RowPlusOne - 1;
        }
    }

private:
    struct Slot {
        uint32_t Hash = 0;
        uint32_t RowPlusOne = 0; // 0: empty
    };

    size_t Mask() const { return slots.size() - 1; }

    // The stored hashes place every row again without reading a key.
    void Rehash(size_t size) {
        std::vector<Slot> old = std::move(slots);
        slots.assign(size, Slot{});
        for (const Slot& slot : old) {
            if (slot.RowPlusOne == 0) continue;
            size_t i = slot.Hash & Mask();
            while (slots[i].RowPlusOne != 0) i = (i + 1) & Mask();
            slots[i] = slot;
        }
    }

    std::vector<Slot> slots; // a power of two in size, at most half full
    size_t count = 0;
};

} // namespace engine
