#pragma once
// A 16-byte identifier. Bytes are kept in the order of the text form (8-4-4-4-12 hex digits),
// so comparing the byte arrays orders GUIDs like their text. The all-zero GUID means "none".
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Guid {
public:
    Guid() = default;
    explicit Guid(const std::array<uint8_t, 16>& bytes) : bytes(bytes) {}

    // Accepts "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" in either case, optionally in braces.
    static std::optional<Guid> Parse(std::string_view text);
    // .NET's System.Guid keeps the first three groups as little-endian integers.
    static Guid FromDotNetFields(uint32_t a, uint16_t b, uint16_t c, const std::array<uint8_t, 8>& rest);

    bool IsEmpty() const;
    std::string ToString() const; // lower case, 36 characters

    uint32_t A() const;
    uint16_t B() const;
    uint16_t C() const;
    std::array<uint8_t, 8> Rest() const;

    const std::array<uint8_t, 16>& Bytes() const { return bytes; }
    bool operator==(const Guid&) const = default;
    // Byte by byte, as the array's own ordering (which libc++ 13, the browser build's, lacks).
    std::strong_ordering operator<=>(const Guid& other) const {
        return std::memcmp(bytes.data(), other.bytes.data(), bytes.size()) <=> 0;
    }

private:
    std::array<uint8_t, 16> bytes{};
};

} // namespace engine

template <>
struct std::hash<engine::Guid> {
    size_t operator()(const engine::Guid& g) const noexcept {
        // FNV-1a in 64 bits, folded where size_t is narrower (the browser build).
        uint64_t h = 1469598103934665603ull;
        for (uint8_t b : g.Bytes()) h = (h ^ b) * 1099511628211ull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
};
