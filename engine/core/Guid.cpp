/*
 * Converts 16-byte identifiers between hex text, integer groups and the stored array. The array
 * keeps the most significant byte of each integer group first, and the conversions all rely on
 * that layout, so ToString output parses back to the same value and A, B, C and Rest undo
 * FromDotNetFields.
 */
#include "engine/core/Guid.h"

namespace engine {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<Guid> Guid::Parse(std::string_view text) {
    // Braces count only as a pair around 36 characters; a lone one fails a later test.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    if (text.size() != 36) return std::nullopt;
    std::array<uint8_t, 16> bytes{};
    size_t out = 0;
    for (size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int hi = HexValue(text[i]);
        // Groups have even digit counts, so a pair never straddles a dash and the last starts at
        // 34, keeping i + 1 in range.
        int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[out++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    return Guid(bytes);
}

Guid Guid::FromDotNetFields(uint32_t a, uint16_t b, uint16_t c, const std::array<uint8_t, 8>& rest) {
    std::array<uint8_t, 16> bytes{};
    bytes[0] = static_cast<uint8_t>(a >> 24);
    bytes[1] = static_cast<uint8_t>(a >> 16);
    bytes[2] = static_cast<uint8_t>(a >> 8);
    bytes[3] = static_cast<uint8_t>(a);
    bytes[4] = static_cast<uint8_t>(b >> 8);
    bytes[5] = static_cast<uint8_t>(b);
    bytes[6] = static_cast<uint8_t>(c >> 8);
    bytes[7] = static_cast<uint8_t>(c);
    for (size_t i = 0; i < 8; ++i) bytes[8 + i] = rest[i];
    return Guid(bytes);
}

bool Guid::IsEmpty() const {
    for (uint8_t b : bytes)
        if (b != 0) return false;
    return true;
}

std::string Guid::ToString() const {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        // Counted in bytes: these dashes land at text offsets 8, 13, 18 and 23, where Parse
        // expects them.
        if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
        s.push_back(digits[bytes[i] >> 4]);
        s.push_back(digits[bytes[i] & 15]);
    }
    return s;
}

uint32_t Guid::A() const {
    // Widened first, since a byte of 0x80 or more shifted by 24 would not fit in int.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}
uint16_t Guid::B() const { return static_cast<uint16_t>((bytes[4] << 8) | bytes[5]); }
uint16_t Guid::C() const { return static_cast<uint16_t>((bytes[6] << 8) | bytes[7]); }
std::array<uint8_t, 8> Guid::Rest() const {
    std::array<uint8_t, 8> r{};
    for (size_t i = 0; i < 8; ++i) r[i] = bytes[8 + i];
    return r;
}

} // namespace engine
