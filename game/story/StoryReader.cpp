/*
 * Turns story XML into blocks along two routes. The strict one, ReadInto, throws at the first
 * fault and hands each block to a sink, which decides where the blocks go; the tolerant one,
 * FaultCollector, lists the faults and keeps the blocks it can. Both note a script block's line
 * and place through Register before the block is stored.
 */
#include "game/story/StoryReader.h"

#include <algorithm>
#include <functional>
#include <map>

#include "engine/xml/XmlReader.h"
#include "game/story/ReviewBlocks.h"
#include "game/story/StoryError.h"

namespace game {

namespace {

std::string DuplicateMessage(const engine::Guid& guid, int firstLine) {
    return "duplicate block GUID " + guid.ToString() + " (first on line " + std::to_string(firstLine) + ")";
}

// Runs once the whole script is read and reports the first clash in the order of the review GUIDs,
// which need not be the first in the document.
void CheckReviewGuidsUnused(const StoryScript& story) {
    for (const engine::Guid& guid : ReviewBlocks::Guids()) {
        auto used = story.BlockLines.find(guid);
        if (used != story.BlockLines.end())
            throw StoryError("", used->second, "block GUID " + guid.ToString() + " is reserved for the review blocks");
    }
}

// Notes where a block stands; a GUID met before is a fault.
void Register(StoryScript& story, const engine::Guid& guid, int line) {
    // emplace leaves an earlier entry as it is, so on a duplicate `earlier` still holds the line
    // of the first definition.
    auto [earlier, isNew] = story.BlockLines.emplace(guid, line);
    if (!isNew) throw StoryError("", line, DuplicateMessage(guid, earlier->second));
    if (story.MainBlock.IsEmpty()) story.MainBlock = guid;
    story.DocumentOrder.push_back(guid);
}

void AddBlock(StoryScript& story, Block block, int line) {
    Register(story, block.Guid, line);
    story.Blocks.emplace(block.Guid, std::move(block));
}

using BlockSink = std::function<void(Block&&)>;

void ReadBlocks(engine::XmlReader& reader, StoryScript& story, bool isTimed, const BlockSink& sink) {
    while (reader.Read()) {
        if (reader.NodeType() != engine::XmlNodeType::Element || reader.Name() != "Block") continue;
        const int line = reader.LineNumber();
        Block block;
        block.Guid = block.Load(reader, nullptr, isTimed);
        // Comes before the sink, so a duplicate is thrown before it can be handed on, possibly to
        // another thread.
        Register(story, block.Guid, line);
        sink(std::move(block));
    }
    // Read returns false at the end of the document and at malformed XML alike, so the two are
    // told apart here. The blocks before the fault have already gone to the sink.
    if (reader.HasError()) throw StoryError("", reader.ErrorLine(), "malformed XML: " + reader.ErrorMessage());
}

// Reads the script's blocks, then the review blocks, into `sink`, and the rest of `story`,
// naming `sourceName` in faults.
void ReadInto(std::string_view bytes, const std::string& sourceName, StoryScript& story, bool isWithReview, bool isTimed,
              const BlockSink& sink) {
    // A block takes a few hundred bytes of script: sized for that, the index of lines is seldom
    // rehashed while it fills.
    story.BlockLines.reserve(bytes.size() / 256);
    try {
        engine::XmlReader reader(bytes, engine::XmlBlankText::Skipped);
        ReadBlocks(reader, story, isTimed, sink);
        if (isWithReview) CheckReviewGuidsUnused(story);
    } catch (const StoryError& error) {
        // The helpers throw with an empty source name; the fault is thrown again with the name
        // filled in, its line and text unchanged.
        throw StoryError(sourceName, error.Line(), error.Fault());
    }
    if (!isWithReview) return;
    // The review blocks skip Register, which keeps them out of BlockLines, DocumentOrder and
    // MainBlock. They are built in a map of their own and moved out in the order of Guids.
    std::map<engine::Guid, Block> review;
    ReviewBlocks::AddAll(review);
    for (const engine::Guid& guid : ReviewBlocks::Guids()) sink(std::move(review.at(guid)));
}

BlockSink IntoBlocksOf(StoryScript& story) {
    // Holds `story` by reference, so the sink must not outlive it.
    return [&story](Block&& block) { story.Blocks.emplace(block.Guid, std::move(block)); };
}

// The tolerant reading of ReadAll, one block at a time.
class FaultCollector {
public:
    explicit FaultCollector(StoryReadReport& report) : report(report) {}

    void ReadBlock(engine::XmlReader& reader) {
        const int line = reader.LineNumber();
        const engine::XmlAttribute* guidText = GuidAttribute(reader);
        if (!guidText) {
            // Returns before Load, so the reader still stands at the start of the element and
            // ReadAll goes on inside it: a Block nested there is still read.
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
            // With a list given, bad answers are collected there and loading goes on; in the
            // strict route, which passes none, the first one is thrown.
            block.Guid = block.Load(reader, &stepFaults);
        } catch (const StoryError&) {
            // Load did not return, so block.Guid is not set and the GUID parsed above names the
            // block. The faults found before the XML broke are kept; the block is not.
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
        // Checked first and never registered: a reserved GUID used twice gives this fault both
        // times, not a duplicate.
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
        // Register finds no earlier entry here, as the duplicate case has returned above, so it
        // does not throw.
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
    ReadInto(bytes, sourceName, story, false, true, IntoBlocksOf(story));
    return story;
}

StoryScript StoryReader::ReadWithReviewBlocks(std::string_view bytes, const std::string& sourceName) {
    StoryScript story;
    ReadInto(bytes, sourceName, story, true, true, IntoBlocksOf(story));
    return story;
}

void StoryReader::ReadUntimed(std::string_view bytes, const std::string& sourceName, StoryScript& story,
                              const std::function<void(Block&&)>& onBlock) {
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
    // Malformed XML arrives here both ways: outside a block Read returned false, inside one Load
    // threw.
    if (reader.HasError()) {
        report.Faults.push_back({"malformed-xml", reader.ErrorLine(), {}, "malformed XML: " + reader.ErrorMessage()});
        report.IsMalformed = true;
    }
    return report;
}

} // namespace game
