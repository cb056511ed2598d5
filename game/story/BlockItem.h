#pragma once
// One step of a story block: its kind, its text keys, the blocks its answers lead to, and its
// timing. Text keys carry the "Quest/" prefix. AnimationTime and ShowTime are computed on every
// read from the text in the current language, so they follow a language change; ShowDelay is
// fixed when the block is built (and lowered by the feed's tap-to-hurry).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Guid.h"
#include "engine/core/Ticks.h"
#include "game/story/BlockItemType.h"

namespace engine {
class TermTable;
class XmlReader;
}

namespace game {

class StoryError;

class BlockItem {
public:
    static constexpr const char* KeyPrefix = "Quest/";

    // An Unknown step with no texts and zero times: the ending appended to a block.
    BlockItem() = default;
    // A Text step showing the term "Quest/" + text.
    explicit BlockItem(const std::string& text);
    // A Select step with the answers "Quest/" + text1 and "Quest/" + text2 leading to block1 and block2.
    BlockItem(const std::string& text1, const std::string& text2, engine::Guid block1, engine::Guid block2);

    // Reads the attributes of the Item element the reader stands on. Throws StoryError (without
    // a source name) when Block1 or Block2 is not GUID text, or, given `faults`, adds the fault
    // there and leaves that answer leading nowhere.
    void Load(engine::XmlReader& reader, std::vector<StoryError>* faults = nullptr);

    BlockItemType Type() const { return type; }
    // The step's text keys, with their prefix; nullopt where it has none. The views live as long
    // as the step.
    std::optional<std::string_view> TextID() const { return Key(0); }
    std::optional<std::string_view> Text1ID() const { return Key(1); }
    std::optional<std::string_view> Text2ID() const { return Key(2); }
    engine::Guid Block1() const { return block1; }
    engine::Guid Block2() const { return block2; }

    // When the step is due, counted from the start of its block.
    engine::Ticks ShowDelay = 0;

    // How long the entrance lasts (for a Wait step: the wait itself).
    engine::Ticks AnimationTime() const;
    // The pause after the entrance before the next step is due.
    engine::Ticks ShowTime() const;
    // AnimationTime() + ShowTime(), the text looked up once.
    engine::Ticks Duration() const;
    // The same with the text looked up in `table` (in the current language's column), for
    // callers that time many steps under one lock of the localisation service.
    engine::Ticks Duration(const engine::TermTable& table, int languageColumn) const;

private:
    // Length of the text in the current language, in UTF-16 code units.
    float TextLength() const;
    float TextLength(const engine::TermTable& table, int languageColumn) const;
    engine::Ticks AnimationTimeOf(float textLength) const;
    engine::Ticks ShowTimeOf(float textLength) const;

    static constexpr uint32_t NoKey = UINT32_MAX;

    std::optional<std::string_view> Key(size_t index) const;
    // Keeps "Quest/" + each name given: the Text, Select1 and Select2 keys.
    void SetKeys(std::optional<std::string_view> text, std::optional<std::string_view> text1,
                 std::optional<std::string_view> text2);

    // The keys one after another in one string, which a single key fits without allocating;
    // keyLengths[i] is NoKey where key i (Text, Select1, Select2) is absent. A script holds a
    // step for about every 40 bytes, so the step is kept small.
    std::string keys;
    std::array<uint32_t, 3> keyLengths{NoKey, NoKey, NoKey};
    BlockItemType type = BlockItemType::Unknown;
    engine::Guid block1;
    engine::Guid block2;
    engine::Ticks time = 0;
};

} // namespace game
