/*
 * Builds one step of a story block, from code or from an XML element, and works out how long it
 * takes. The text keys lie end to end in one string, with their lengths kept beside it, and Key
 * cuts them out again. A text step's times come from the length of its text in the current
 * language and are worked out on each call, so they follow a language change; a choice has fixed
 * times. Duration is the animation time plus the show time.
 */
#include "game/story/BlockItem.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/localization/Localization.h"
#include "engine/xml/XmlReader.h"
#include "game/story/StoryError.h"

namespace game {

namespace {

constexpr engine::Ticks TicksPerMinute = 60 * engine::TicksPerSecond;

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The standard integer reading: white space around, an optional sign, decimal digits, within
// 32 bits. Anything else does not parse.
std::optional<int32_t> ParseInteger(std::string_view text) {
    while (!text.empty() && IsNumberSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsNumberSpace(text.back())) text.remove_suffix(1);
    bool isNegative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        isNegative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The digits are checked first because from_chars accepts a minus sign itself: "--5" would
    // otherwise be read as -5 and then negated to 5.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Sixty-four bits leave room for 2147483648, which is valid only with a minus sign. Digits too
    // many even for this type make from_chars report an error.
    int64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    int64_t value = isNegative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

// UTF-16 code units of UTF-8 text: code points above U+FFFF take two. A byte that does not start
// a well-formed sequence counts as one unit, as a replacement character would.
int Utf16Length(std::string_view text) {
    int units = 0;
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte give the length: 110 means two bytes, 1110 three and
        // 11110 four. A continuation byte in this place gives 0 and is treated as malformed.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool isWellFormed = length > 0 && i + length <= text.size();
        for (size_t k = 1; isWellFormed && k < length; ++k)
            isWellFormed = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        // Only one byte is skipped after a bad start, so every stray byte is counted. The bytes E2
        // 82 at the end of the text, a three-byte sequence cut short, give 2 units, while a
        // complete four-byte emoji also gives 2.
        if (!isWellFormed) length = 1;
        units += (isWellFormed && length == 4) ? 2 : 1;
        i += length;
    }
    return units;
}

engine::Guid ParseGuidAttribute(const engine::XmlAttribute& attribute, const engine::XmlReader& reader) {
    std::optional<engine::Guid> guid = engine::Guid::Parse(attribute.Value);
    if (!guid)
        throw StoryError("", reader.LineNumber(),
                         "bad GUID text \"" + std::string(attribute.Value) + "\" in attribute " + std::string(attribute.Name));
    return *guid;
}

engine::Ticks Seconds(float seconds) { return engine::SecondsToTicks(seconds); }

constexpr std::string_view Prefix = BlockItem::KeyPrefix;

} // namespace

BlockItem::BlockItem(const std::string& text) : type(BlockItemType::Text) { SetKeys(text, std::nullopt, std::nullopt); }

BlockItem::BlockItem(const std::string& text1, const std::string& text2, engine::Guid block1, engine::Guid block2)
    : type(BlockItemType::Select), block1(block1), block2(block2) {
    SetKeys(std::nullopt, text1, text2);
}

// The names must not be views into this step's own keys, since that string is cleared before they
// are copied.
void BlockItem::SetKeys(std::optional<std::string_view> text, std::optional<std::string_view> text1,
                        std::optional<std::string_view> text2) {
    const std::optional<std::string_view> names[] = {text, text1, text2};
    size_t size = 0;
    // The sizes are added up first so that the string is allocated once at most. An absent name
    // takes no room, but an empty one still makes a key consisting of the prefix alone.
    for (const auto& name : names) size += name ? Prefix.size() + name->size() : 0;
    keys.clear();
    keys.reserve(size);
    for (size_t i = 0; i < keyLengths.size(); ++i) {
        keyLengths[i] = NoKey;
        if (!names[i]) continue;
        keys.append(Prefix).append(*names[i]);
        keyLengths[i] = static_cast<uint32_t>(Prefix.size() + names[i]->size());
    }
}

// The view points into this step's string and is good only until the keys are set again or the
// step is moved or destroyed.
std::optional<std::string_view> BlockItem::Key(size_t index) const {
    if (keyLengths[index] == NoKey) return std::nullopt;
    size_t offset = 0;
    // Absent keys add nothing to the offset. In a choice without a Text key, Select1 starts at 0
    // and Select2 starts where Select1 ends.
    for (size_t i = 0; i < index; ++i) offset += keyLengths[i] == NoKey ? 0 : keyLengths[i];
    return std::string_view(keys).substr(offset, keyLengths[index]);
}

void BlockItem::Load(engine::XmlReader& reader, std::vector<StoryError>* faults) {
    auto answerTarget = [&](const engine::XmlAttribute& attribute) {
        // Without a fault list the exception leaves Load. With one, an empty GUID takes the
        // target's place and the remaining attributes are still read.
        if (!faults) return ParseGuidAttribute(attribute, reader);
        try {
            return ParseGuidAttribute(attribute, reader);
        } catch (const StoryError& fault) {
            faults->push_back(fault);
            return engine::Guid();
        }
    };
    std::optional<std::string_view> text, text1, text2; // the reader's views, valid through this element
    // Attributes may come in any order, so the names are gathered here and the keys are laid out
    // once, after the loop.
    for (const engine::XmlAttribute& attribute : reader.Attributes()) {
        const std::string_view name = attribute.Name;
        const std::string_view value = attribute.Value;
        if (name == "Type") {
            // A value other than these three leaves the type as it was.
            if (value == "Text") type = BlockItemType::Text;
            else if (value == "Select") type = BlockItemType::Select;
            else if (value == "Wait") type = BlockItemType::Wait;
        } else if (name == "Text") {
            text = value;
        } else if (name == "Select1") {
            text1 = value;
        } else if (name == "Select2") {
            text2 = value;
        } else if (name == "Block1") {
            block1 = answerTarget(attribute);
        } else if (name == "Block2") {
            block2 = answerTarget(attribute);
        } else if (name == "Time") {
            // The attribute is in whole minutes, so "5" becomes 300 seconds in ticks. Text that is
            // not an integer leaves the time unchanged.
            if (auto minutes = ParseInteger(value)) time = *minutes * TicksPerMinute;
        }
    }
    // This copies the names, whose views end with the element.
    SetKeys(text, text1, text2);
    // A notice that the other side is away takes no story time: the next step follows its ShowTime.
    if (type == BlockItemType::Wait) time = 0;
}

float BlockItem::TextLength() const {
    float length = 0.0f;
    // The length comes back through the captured reference, so this relies on UseTable having run
    // the lambda before it returns.
    engine::Localization::Instance().UseTable(
        [&](const engine::TermTable& table, int column) { length = TextLength(table, column); });
    return length;
}

// For callers already inside UseTable, such as Block::Retime, which times a whole block with one
// table and one column.
float BlockItem::TextLength(const engine::TermTable& table, int languageColumn) const {
    const std::optional<std::string_view> key = TextID();
    if (!key) return 0.0f;
    // A term missing from the table counts as length 0: the step then animates for the minimum 0.5
    // s and is shown for no further time.
    return static_cast<float>(Utf16Length(table.Find(*key, languageColumn).value_or(std::string_view())));
}

engine::Ticks BlockItem::AnimationTime() const {
    return AnimationTimeOf(type == BlockItemType::Text ? TextLength() : 0.0f);
}

engine::Ticks BlockItem::ShowTime() const { return ShowTimeOf(type == BlockItemType::Text ? TextLength() : 0.0f); }

engine::Ticks BlockItem::Duration() const {
    // Measured once for both parts; adding AnimationTime and ShowTime would look the text up
    // twice.
    const float length = type == BlockItemType::Text ? TextLength() : 0.0f;
    return AnimationTimeOf(length) + ShowTimeOf(length);
}

engine::Ticks BlockItem::Duration(const engine::TermTable& table, int languageColumn) const {
    const float length = type == BlockItemType::Text ? TextLength(table, languageColumn) : 0.0f;
    return AnimationTimeOf(length) + ShowTimeOf(length);
}

engine::Ticks BlockItem::AnimationTimeOf(float textLength) const {
    switch (type) {
    case BlockItemType::Unknown: return 0;
    // The minimum applies below 21.5 units. A text of 86 units animates for 2 s and is then shown
    // for 86 / 25 = 3.44 s, 5.44 s in all.
    case BlockItemType::Text: return Seconds(std::max(textLength / 43.0f, 0.5f));
    case BlockItemType::Select: return Seconds(0.5f);
    case BlockItemType::Wait: return time;
    }
    // Reached only by a type without a case above; such a step would take no time.
    return 0;
}

engine::Ticks BlockItem::ShowTimeOf(float textLength) const {
    switch (type) {
    // An Unknown step has no animation, so these 3 s are its whole duration. A choice takes 0.5 s
    // and 1 s, 1.5 s in all.
    case BlockItemType::Unknown: return Seconds(3.0f);
    // Unlike the animation, this has no lower limit.
    case BlockItemType::Text: return Seconds(textLength / 25.0f);
    case BlockItemType::Select: return Seconds(1.0f);
    case BlockItemType::Wait: return Seconds(1.0f);
    }
    return 0;
}

} // namespace game
