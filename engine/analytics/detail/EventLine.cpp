/*
 * Builds one JSON line for an analytics event. EventLine joins fixed pieces of JSON with the
 * kind's name, the event name, the time and the sequence number, and ends with a newline. Only the
 * event name goes through JsonString; the kind's name is put between quotes as it is, so it must
 * hold nothing that needs escaping. JsonString walks the text one UTF-8 sequence at a time and
 * asks WellFormedSequenceLength how far each step may go.
 */
#include "engine/analytics/detail/EventLine.h"

#include <cstdio>
#include <ctime>

namespace engine::detail {

namespace {

constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of text, or 0 if it is not one
// (overlong forms, surrogates and code points above U+10FFFF are not well formed).
size_t WellFormedSequenceLength(std::string_view text) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    auto isContinuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    // Read without a bounds check, so text must not be empty; JsonString calls this only while
    // bytes remain.
    unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    // 0x80 to 0xBF are continuation bytes and cannot lead, and 0xC0 and 0xC1 could only start
    // overlong forms, so all of these fall through to the final 0.
    if (lead >= 0xC2 && lead <= 0xDF) return isContinuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!isContinuation(1) || !isContinuation(2)) return 0;
        if (lead == 0xE0 && byte(1) < 0xA0) return 0; // overlong
        if (lead == 0xED && byte(1) >= 0xA0) return 0; // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!isContinuation(1) || !isContinuation(2) || !isContinuation(3)) return 0;
        if (lead == 0xF0 && byte(1) < 0x90) return 0; // overlong
        if (lead == 0xF4 && byte(1) >= 0x90) return 0; // above U+10FFFF
        return 4;
    }
    return 0;
}

void AppendEscapedAscii(std::string& out, char c) {
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    default: break;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
        char code[8];
        std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
        out += code;
        return;
    }
    out += c;
}

} // namespace

std::string JsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        size_t length = WellFormedSequenceLength(text.substr(i));
        // Only one byte is skipped, so a good character right after a broken sequence is kept: the
        // bytes E2 82 41 give two replacement characters and then "A".
        if (length == 0) {
            out += ReplacementCharacter;
            i += 1;
        } else if (length == 1) {
            AppendEscapedAscii(out, text[i]);
            i += 1;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
    return out;
}

std::string IsoUtcTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    auto milliseconds = duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    // Division rounds toward zero, so 250 ms before 1970 gives second 0 and fraction -250; the
    // step below turns that into second -1 and fraction 750, printed as 23:59:59.750.
    auto seconds = static_cast<std::time_t>(milliseconds / 1000);
    auto fraction = static_cast<int>(milliseconds % 1000);
    if (fraction < 0) { // before 1970: keep the fraction positive
        fraction += 1000;
        seconds -= 1;
    }
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[80]; // room for any int year, though real ones take 24 characters
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, fraction);
    return text;
}

std::string EventLine(const AnalyticsEvent& event, std::chrono::system_clock::time_point time, uint64_t seq) {
    std::string line = "{\"event\":\"";
    line += AnalyticsEventKindName(event.Kind);
    line += "\",\"name\":";
    line += JsonString(event.Name);
    line += ",\"time\":\"";
    line += IsoUtcTime(time);
    line += "\",\"seq\":";
    line += std::to_string(seq);
    line += "}\n";
    return line;
}

} // namespace engine::detail
