#include "game/story/Block.h"

#include <string>

#include "engine/localization/Localization.h"
#include "engine/xml/XmlReader.h"
#include "game/story/StoryError.h"

namespace game {

namespace {

constexpr engine::Ticks ScriptBlockStart = engine::TicksPerSecond;

engine::Guid ReadBlockGuid(engine::XmlReader& reader) {
    for (const engine::XmlAttribute& attribute : reader.Attributes()) {
        if (attribute.Name != "GUID") continue;
        std::optional<engine::Guid> guid = engine::Guid::Parse(attribute.Value);
        if (!guid)
            throw StoryError("", reader.LineNumber(),
                             "bad GUID text \"" + std::string(attribute.Value) + "\" in attribute GUID");
        return *guid;
    }
    throw StoryError("", reader.LineNumber(), std::string(reader.Name()) + " element without a GUID attribute");
}

[[noreturn]] void ThrowXmlError(const engine::XmlReader& reader) {
    throw StoryError("", reader.ErrorLine(), "malformed XML: " + reader.ErrorMessage());
}

} // namespace

Block::Block(engine::Guid guid, std::vector<BlockItem> steps) : Guid(guid) {
    engine::Ticks delay = 0;
    for (BlockItem& step : steps) delay = AppendTimed(std::move(step), delay);
}

engine::Guid Block::Load(engine::XmlReader& reader, std::vector<StoryError>* stepFaults, bool isTimed) {
    const std::string elementName(reader.Name());
    engine::Guid guid = ReadBlockGuid(reader);
    firstDelay = ScriptBlockStart;
    // The steps are gathered in a vector kept from block to block and then moved once into a
    // vector of their number: growing the block's own would move each step about twice more and
    // leave it up to twice the room it needs.
    thread_local std::vector<BlockItem> steps;
    steps.clear();
    if (!reader.IsEmptyElement()) {
        while (true) {
            if (!reader.Read()) {
                if (reader.HasError()) ThrowXmlError(reader);
                break;
            }
            if (reader.NodeType() == engine::XmlNodeType::Element && reader.Name() == "Item") {
                steps.emplace_back().Load(reader, stepFaults);
            } else if (reader.NodeType() == engine::XmlNodeType::EndElement && reader.Name() == elementName) {
                break;
            }
        }
    }
    isEndingAppended = steps.empty() || steps.back().Type() != BlockItemType::Select;
    if (isEndingAppended) steps.emplace_back();
    items.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    if (isTimed) Retime();
    return guid;
}

engine::Ticks Block::AppendTimed(BlockItem item, engine::Ticks delay) {
    item.ShowDelay = delay;
    engine::Ticks next = delay + item.Duration();
    items.push_back(std::move(item));
    return next;
}

// The ending appended to a script block is due at once, as when the block was read.
void Block::Retime() {
    engine::Localization::Instance().UseTable([this](const engine::TermTable& table, int column) {
        engine::Ticks delay = firstDelay;
        const size_t timed = items.size() - (isEndingAppended ? 1 : 0);
        for (size_t i = 0; i < timed; ++i)
            if (std::optional<std::string_view> key = items[i].TextID()) table.Prefetch(*key);
        for (size_t i = 0; i < timed; ++i) {
            items[i].ShowDelay = delay;
            delay += items[i].Duration(table, column);
        }
    });
}

} // namespace game
