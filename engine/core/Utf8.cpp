/*
 * Checks, repairs and decodes UTF-8 held in byte strings. ValidSequenceLength decides what is well
 * formed, and both the search for the first bad byte and the repair step by the length it returns,
 * so they agree on where a sequence ends. PreparedForDisplay repairs the text first and only then
 * decodes it, because DecodeUtf8 does not check its bytes. No state is kept between calls.
 */
#include "engine/core/Utf8.h"

namespace engine {
namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed sequence at `offset`, or 0 when the bytes there are not one.
size_t ValidSequenceLength(std::string_view text, size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    size_t length = 0;
    char32_t minimum = 0;
    char32_t value = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) { length = 2; minimum = 0x80; value = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; minimum = 0x800; value = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; minimum = 0x10000; value = lead & 0x07; }
    else return 0;
    // Tested before the loop reads further bytes; a sequence cut short by the end of the text
    // counts as invalid.
    if (offset + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[offset + i]);
        if (!IsContinuation(byte)) return 0;
        value = (value << 6) | (byte & 0x3F);
    }
    // The bit patterns alone let bad values through: C0 80 decodes to 0, below the two-byte
    // minimum of 0x80, and ED A0 80 decodes to the surrogate 0xD800.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

} // namespace

size_t FirstInvalidUtf8(std::string_view text) {
    for (size_t offset = 0; offset < text.size();) {
        const size_t length = ValidSequenceLength(text, offset);
        if (length == 0) return offset;
        offset += length;
    }
    return std::string_view::npos;
}

bool IsValidUtf8(std::string_view text) { return FirstInvalidUtf8(text) == std::string_view::npos; }

std::string SanitisedUtf8(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string result;
    result.reserve(text.size() + 8);
    for (size_t offset = 0; offset < text.size();) {
        const size_t length = ValidSequenceLength(text, offset);
        if (length == 0) {
            result += ReplacementCharacter;
            // Only one byte is skipped, so good text right after the damage survives: E2 82 41
            // becomes two replacement characters and then "A".
            ++offset;
        } else {
            result.append(text.substr(offset, length));
            offset += length;
        }
    }
    return result;
}

std::string PreparedForDisplay(std::string_view text) {
    std::string valid = SanitisedUtf8(text);
    std::string result;
    result.reserve(valid.size());
    for (size_t offset = 0; offset < valid.size();) {
        size_t length = 0;
        const char32_t c = DecodeUtf8(valid, offset, &length);
        const bool isControl = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        // U+FFFE and U+FFFF are not characters; the line breaker even reads U+FFFF as the end
        // of the text (and then fails an assertion), so they show as U+FFFD.
        const bool isNonCharacter = c == 0xFFFE || c == 0xFFFF;
        // The tab has to be tested first: it is below 0x20, so the last branch would drop it. Line
        // separators such as U+0085 are controls too and stay only through IsNewline.
        if (c == U'\t') result += ' ';
        else if (isNonCharacter) result += ReplacementCharacter;
        else if (!isControl || IsNewline(c)) result.append(valid, offset, length);
        offset += length;
    }
    return result;
}

char32_t DecodeUtf8(std::string_view text, size_t offset, size_t* length) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    size_t count = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
    // Keeps the reads below inside the text when a sequence is cut off. The offset itself must
    // already be less than the size, since the lead byte is read unchecked.
    if (offset + count > text.size()) count = text.size() - offset;
    char32_t value = count == 1 ? lead : count == 2 ? lead & 0x1F : count == 3 ? lead & 0x0F : lead & 0x07;
    for (size_t i = 1; i < count; ++i) value = (value << 6) | (static_cast<unsigned char>(text[offset + i]) & 0x3F);
    *length = count;
    return value;
}

bool IsNewline(char32_t c) {
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool IsBreakingSpace(char32_t c) {
    // Space separators except the no-break ones (U+00A0, U+2007, U+202F), plus tab.
    return c == U' ' || c == U'\t' || c == 0x1680 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) ||
           c == 0x205F || c == 0x3000;
}

} // namespace engine
