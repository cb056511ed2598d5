/*
 * Checks JSON values against the shape a setting needs and converts them to engine types. The
 * ReadValue overloads share a few helpers: Expect words a mismatch, ReadNumbers handles the
 * fixed-size number arrays and ChildPointer extends the place reported as reading goes deeper. A
 * fault is thrown through Fail and ends the read at once. Each overload writes `out` after its
 * checks, so a failed read leaves the caller's value as it was.
 */
#include "engine/scene/detail/JsonValues.h"

#include <cmath>
#include <limits>

#include "engine/scene/detail/SceneFault.h"

namespace engine::detail {

namespace {
// Does not return, because Fail throws; the readers rely on this and use the value as the expected
// type right after the call.
void Expect(const std::string& pointer, const char* expected, const Json& got) {
    Fail(pointer, std::string("expected ") + expected + ", got " + DescribeJson(got));
}

// The count of the result lies within minCount and maxCount, so callers index it without checking.
// A wrong shape is reported at the array itself, a wrong element at its own pointer, such as
// "<pointer>/1" for the second.
std::vector<float> ReadNumbers(const Json& j, const std::string& pointer, size_t minCount, size_t maxCount,
                               const char* expected) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) Expect(pointer, expected, j);
    std::vector<float> numbers;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) Expect(ChildPointer(pointer, i), "a number", j[i]);
        numbers.push_back(j[i].get<float>());
    }
    return numbers;
}

// Gives -1 for a character that is no hex digit, which ParseHexColor takes as a bad colour.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseHexColor(const std::string& text, Color& out) {
    // The length test comes first, so `text[0]` is not read from an empty string and each digit
    // pair below is complete.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Alpha starts at 1, so the six-digit form is opaque. "#FF8000" gives 255/255 = 1, 128/255 =
    // about 0.502, 0 and alpha 1.
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int high = HexDigit(text[i]);
        int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        channels[c] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

constexpr const char* ColorShape = "a colour: [r, g, b] or [r, g, b, a] from 0 to 1, or \"#RRGGBB\" or \"#RRGGBBAA\"";
} // namespace

// Arrays are given with their length because the vector readers also refuse a wrong count:
// "expected [x, y], got an array of 3".
std::string DescribeJson(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array of " + std::to_string(value.size());
    // Kept apart from integers since 2.0 is parsed as a floating-point number, which the int
    // reader refuses.
    case Json::value_t::number_float: return "a number with a fraction";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    default: return "an unsupported value";
    }
}

std::string ChildPointer(const std::string& pointer, const std::string& key) {
    // Escaped as JSON pointers require, so a pointer can be fed back to a JSON tool.
    std::string escaped;
    // Going character by character keeps an inserted "~" from being escaped again: the key "a/b~c"
    // becomes "a~1b~0c".
    for (char c : key) {
        if (c == '~') escaped += "~0";
        else if (c == '/') escaped += "~1";
        else escaped += c;
    }
    return pointer + "/" + escaped;
}

std::string ChildPointer(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

// Numbers are not taken as booleans, so 0 and 1 fail here.
void ReadValue(const Json& j, const std::string& pointer, bool& out) {
    if (!j.is_boolean()) Expect(pointer, "true or false", j);
    out = j.get<bool>();
}

void ReadValue(const Json& j, const std::string& pointer, int& out) {
    if (!j.is_number_integer()) Expect(pointer, "an integer", j);
    auto value = j.get<int64_t>();
    // Values above the int64 range would wrap in the signed read: 18446744073709551615 turns into
    // -1 and would pass the test below. Unsigned numbers are therefore compared in their own type
    // first.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        Fail(pointer, "integer out of range");
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        Fail(pointer, "integer out of range");
    out = static_cast<int>(value);
}

void ReadValue(const Json& j, const std::string& pointer, float& out) {
    if (!j.is_number()) Expect(pointer, "a number", j);
    double value = j.get<double>();
    // Tested after narrowing, because 1e39 fits a double but not a float. Integers are accepted as
    // well.
    if (!std::isfinite(static_cast<float>(value))) Fail(pointer, "number out of range");
    out = static_cast<float>(value);
}

void ReadValue(const Json& j, const std::string& pointer, std::string& out) {
    if (!j.is_string()) Expect(pointer, "a string", j);
    out = j.get<std::string>();
}

void ReadValue(const Json& j, const std::string& pointer, Vector2& out) {
    auto n = ReadNumbers(j, pointer, 2, 2, "[x, y]");
    out = {n[0], n[1]};
}

// A missing z becomes 0.
void ReadValue(const Json& j, const std::string& pointer, Vector3& out) {
    auto n = ReadNumbers(j, pointer, 2, 3, "[x, y] or [x, y, z]");
    out = {n[0], n[1], n.size() == 3 ? n[2] : 0.0f};
}

void ReadValue(const Json& j, const std::string& pointer, Vector4& out) {
    auto n = ReadNumbers(j, pointer, 4, 4, "[x, y, z, w]");
    out = {n[0], n[1], n[2], n[3]};
}

// A string must be a hex colour and is not tried as anything else; other values must be arrays of
// 3 or 4 numbers.
void ReadValue(const Json& j, const std::string& pointer, Color& out) {
    if (j.is_string()) {
        if (!ParseHexColor(j.get<std::string>(), out)) Expect(pointer, ColorShape, j);
        return;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) Expect(pointer, ColorShape, j);
    auto n = ReadNumbers(j, pointer, 3, 4, ColorShape);
    // Both ends are allowed. [1, 2, 0] fails at "<pointer>/1", the place of the offending channel.
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] < 0 || n[i] > 1) Fail(ChildPointer(pointer, i), "colour channel outside 0..1");
    out = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
}

// Either list may be left out, but a key inside a list needs both of its parts. Keys keep the
// order they have in the file.
void ReadValue(const Json& j, const std::string& pointer, ColorGradient& out) {
    RequireObjectWithKeys(j, pointer, {"colorKeys", "alphaKeys"});
    // Filled apart from `out`, so a fault in a late key does not leave a half-read gradient
    // behind.
    ColorGradient gradient;
    if (j.contains("colorKeys")) {
        std::string keysPointer = ChildPointer(pointer, "colorKeys");
        RequireArray(j["colorKeys"], keysPointer);
        for (size_t i = 0; i < j["colorKeys"].size(); ++i) {
            const Json& key = j["colorKeys"][i];
            std::string keyPointer = ChildPointer(keysPointer, i);
            RequireObjectWithKeys(key, keyPointer, {"color", "time"});
            if (!key.contains("color") || !key.contains("time")) Fail(keyPointer, "a colour key needs \"color\" and \"time\"");
            GradientColorKey k;
            // Goes through the colour reader, so a gradient key may use the hex form too.
            ReadValue(key["color"], ChildPointer(keyPointer, "color"), k.color);
            ReadValue(key["time"], ChildPointer(keyPointer, "time"), k.time);
            gradient.colorKeys.push_back(k);
        }
    }
    if (j.contains("alphaKeys")) {
        std::string keysPointer = ChildPointer(pointer, "alphaKeys");
        RequireArray(j["alphaKeys"], keysPointer);
        for (size_t i = 0; i < j["alphaKeys"].size(); ++i) {
            const Json& key = j["alphaKeys"][i];
            std::string keyPointer = ChildPointer(keysPointer, i);
            RequireObjectWithKeys(key, keyPointer, {"alpha", "time"});
            if (!key.contains("alpha") || !key.contains("time")) Fail(keyPointer, "an alpha key needs \"alpha\" and \"time\"");
            GradientAlphaKey k;
            ReadValue(key["alpha"], ChildPointer(keyPointer, "alpha"), k.alpha);
            ReadValue(key["time"], ChildPointer(keyPointer, "time"), k.time);
            gradient.alphaKeys.push_back(k);
        }
    }
    out = std::move(gradient);
}

// Refusing unknown keys makes a misspelt optional key an error instead of a setting that is
// silently ignored. Missing keys pass; callers that need one test for it themselves.
void RequireObjectWithKeys(const Json& j, const std::string& pointer, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) Expect(pointer, "an object", j);
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* name : allowed) known = known || key == name;
        if (known) continue;
        std::string list;
        for (const char* name : allowed) list += std::string(list.empty() ? "" : ", ") + name;
        // The place is the key itself, and the message lists the accepted names, for example
        // "(known: color, time)".
        Fail(ChildPointer(pointer, key), "unknown key \"" + key + "\" (known: " + list + ")");
    }
}

void RequireArray(const Json& j, const std::string& pointer) {
    if (!j.is_array()) Expect(pointer, "an array", j);
}

} // namespace engine::detail
