#pragma once
// Small UTF-8 helpers, for the text pipeline and every reader of outside text. Text from outside may be damaged: Sanitised turns
// every invalid byte sequence into U+FFFD so that shaping, line breaking and measuring all see
// the same valid string and agree on byte offsets.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// True when every sequence is well-formed UTF-8 (no overlongs, surrogates or values > U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Offset of the first byte that starts no well-formed sequence, or npos when the text is valid.
size_t FirstInvalidUtf8(std::string_view text);

// The text with each invalid sequence replaced by U+FFFD; the text itself when already valid.
std::string SanitisedUtf8(std::string_view text);

// Valid UTF-8 ready to shape: sanitised, a tab becomes a space, and control characters other
// than the line separators are dropped (fonts would show them as boxes).
std::string PreparedForDisplay(std::string_view text);

// Decodes the code point at `offset` of valid UTF-8 and returns its length in bytes.
char32_t DecodeUtf8(std::string_view text, size_t offset, size_t* length);

// A line separator in the sense of mandatory breaks: LF, CR, VT, FF, NEL, LS, PS.
bool IsNewline(char32_t c);

// A breaking space: the width it adds at the end of a line does not count.
bool IsBreakingSpace(char32_t c);

} // namespace engine
