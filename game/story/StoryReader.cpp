#include "game/story/StoryReader.h"

#include <algorithm>
#include <functional>

#include "engine/xml/XmlReader.h"
#include "game/story/ReviewBlocks.h"
#include "game/story/StoryError.h"

namespace game {

namespace {

std::string DuplicateMessage(const engine::Guid& guid, int firstLine) {
    return "duplicate block GUID " + guid.ToString() + " (first on line " + std::to_string(firstLine) + ")";
}

void CheckReviewGuidsUnused(const StoryScript& story) {
    for (const engine::Guid& guid : ReviewBlocks::Guids()) {
        auto used = story.BlockLines.find(guid);
        if (used != story.BlockLines.end())
            throw StoryError("", used->second, "block GUID " + guid.ToString() + " is reserved for the review blocks");
    }
}

Block& AddBlock(StoryScript& story, Block block, int line) {
    auto [earlier, isNew] = story.BlockLines.emplace(block.Guid, line);
    if (!isNew) throw StoryError("", line, DuplicateMessage(block.Guid, earlier->second));
    if (story.MainBlock.IsEmpty()) story.MainBlock = block.Guid;
    story.DocumentOrder.push_back(block.Guid);
    return story.Blocks.emplace(block.Guid, std::move(block)).first->second;
}

void ReadBlocks(engine::XmlReader& reader, StoryScript& story, bool isTimed, const std::function<void(Block&)>& onBlock) {
    while (reader.Read()) {
        if (reader.NodeType() != engine::XmlNodeType::Element || reader.Name() != "Block") continue;
        const int line = reader.LineNumber();
        Block block;
        block.Guid = block.Load(reader, nullptr, isTimed);
        Block& added = AddBlock(story, std::move(block), line);
        if (onBlock) onBlock(added);
    }
    if (reader.HasError()) throw StoryError("", reader.ErrorLine(), "malformed XML: " + reader.ErrorMessage());
}

// Reads the script's blocks into `story`, then the review blocks, naming `sourceName` in faults.
void ReadInto(std::string_view bytes, const std::string& sourceName, StoryScript& story, bool isWithReview, bool isTimed,
              const std::function<void(Block&)>& onBlock) {
    try {
        engine::XmlReader reader(bytes, engine::XmlBlankText::Skipped);
        ReadBlocks(reader, story, isTimed, onBlock);
        if (isWithReview) CheckReviewGuidsUnused(story);
    } catch (const StoryError& error) {
        throw StoryError(sourceName, error.Line(), error.Fault());
    }
    if (!isWithReview) return;
    ReviewBlocks::AddAll(story.Blocks);
    if (onBlock)
        for (const engine::Guid& guid : ReviewBlocks::Guids()) onBlock(story.Blocks.at(guid));
}

// The tolerant reading of ReadAll, one block at a time.
class FaultCollector {
public:
    explicit FaultCollector(StoryReadReport& report) : report(report) {}

    void ReadBlock(engine::XmlReader& reader) {
        const int line = reader.LineNumber();
        const engine::XmlAttribute* guidText = GuidAttribute(reader);
        if (!guidText) {
            Add("missing-guid", line, {}, std::string(reader.Name()) + " element without a GUID attribute; the block is left out");
            return;
        }
        std::optional<engine::Guid> guid = engine::Guid::Parse(guidText->Value);
        if (!guid) {
            Add("bad-guid", line, {}, "bad GUID text \"" + std::string(guidText->Value) + "\" in attribute GUID; the block is left out");
            return;
        }
        Block block;
        std::vector<StoryError> stepFaults;
        try {
            block.Guid = block.Load(reader, &stepFaults);
        } catch (const StoryError&) {
            AddStepFaults(stepFaults, *guid);
            throw;
        }
        AddStepFaults(stepFaults, *guid);
        Keep(std::move(block), line);
    }

private:
    static const engine::XmlAttribute* GuidAttribute(const engine::XmlReader& reader) {
        const auto& attributes = reader.Attributes();
        auto found = std::find_if(attributes.begin(), attributes.end(), [](auto& a) { return a.Name == "GUID"; });
        return found == attributes.end() ? nullptr : &*found;
    }

    void Keep(Block block, int line) {
        StoryScript& story = report.Script;
        const auto review = ReviewBlocks::Guids();
        if (std::find(review.begin(), review.end(), block.Guid) != review.end()) {
            Add("reserved-guid", line, block.Guid,
                "block GUID " + block.Guid.ToString() + " is reserved for the review blocks; the block is left out");
            return;
        }
        auto earlier = story.BlockLines.find(block.Guid);
        if (earlier != story.BlockLines.end()) {
            Add("duplicate-guid", line, block.Guid,
                DuplicateMessage(block.Guid, earlier->second) + "; checking goes on with the first definition");
            return;
        }
        AddBlock(story, std::move(block), line);
    }

    void AddStepFaults(const std::vector<StoryError>& faults, const engine::Guid& guid) {
        for (const StoryError& fault : faults) Add("bad-guid", fault.Line(), guid, fault.Fault() + "; that answer leads nowhere");
    }

    void Add(std::string code, int line, engine::Guid block, std::string message) {
        report.Faults.push_back({std::move(code), line, block, std::move(message)});
    }

    StoryReadReport& report;
};

} // namespace

StoryScript StoryReader::Read(std::string_view bytes, const std::string& sourceName) {
    StoryScript story;
    ReadInto(bytes, sourceName, story, false, true, nullptr);
    return story;
}

StoryScript StoryReader::ReadWithReviewBlocks(std::string_view bytes, const std::string& sourceName) {
    StoryScript story;
    ReadInto(bytes, sourceName, story, true, true, nullptr);
    return story;
}

void StoryReader::ReadUntimed(std::string_view bytes, const std::string& sourceName, StoryScript& story,
                              const std::function<void(Block&)>& onBlock) {
    ReadInto(bytes, sourceName, story, true, false, onBlock);
}

StoryReadReport StoryReader::ReadAll(std::string_view bytes) {
    StoryReadReport report;
    FaultCollector collector(report);
    engine::XmlReader reader(bytes, engine::XmlBlankText::Skipped);
    try {
        while (reader.Read())
            if (reader.NodeType() == engine::XmlNodeType::Element && reader.Name() == "Block") collector.ReadBlock(reader);
    } catch (const StoryError&) {
        // Block::Load stops only at malformed XML, which the reader keeps below.
    }
    if (reader.HasError()) {
        report.Faults.push_back({"malformed-xml", reader.ErrorLine(), {}, "malformed XML: " + reader.ErrorMessage()});
        report.IsMalformed = true;
    }
    return report;
}

} // namespace game
