#include "game/story/StoryReader.h"

#include "engine/xml/XmlReader.h"
#include "game/story/ReviewBlocks.h"
#include "game/story/StoryError.h"

namespace game {

namespace {

void AddBlock(StoryScript& story, Block block, int line) {
    auto [earlier, isNew] = story.BlockLines.emplace(block.Guid, line);
    if (!isNew)
        throw StoryError("", line, "duplicate block GUID " + block.Guid.ToString() + " (first on line " +
                                       std::to_string(earlier->second) + ")");
    if (story.MainBlock.IsEmpty()) story.MainBlock = block.Guid;
    story.DocumentOrder.push_back(block.Guid);
    story.Blocks.emplace(block.Guid, std::move(block));
}

void ReadBlocks(engine::XmlReader& reader, StoryScript& story) {
    while (reader.Read()) {
        if (reader.NodeType() != engine::XmlNodeType::Element || reader.Name() != "Block") continue;
        const int line = reader.LineNumber();
        Block block;
        block.Guid = block.Load(reader);
        AddBlock(story, std::move(block), line);
    }
    if (reader.HasError()) throw StoryError("", reader.ErrorLine(), "malformed XML: " + reader.ErrorMessage());
}

void CheckReviewGuidsUnused(const StoryScript& story) {
    for (const engine::Guid& guid : ReviewBlocks::Guids()) {
        auto used = story.BlockLines.find(guid);
        if (used != story.BlockLines.end())
            throw StoryError("", used->second, "block GUID " + guid.ToString() + " is reserved for the review blocks");
    }
}

} // namespace

StoryScript StoryReader::Read(std::string_view bytes, const std::string& sourceName) {
    StoryScript story;
    try {
        engine::XmlReader reader(bytes);
        ReadBlocks(reader, story);
    } catch (const StoryError& error) {
        throw StoryError(sourceName, error.Line(), error.Fault());
    }
    return story;
}

StoryScript StoryReader::ReadWithReviewBlocks(std::string_view bytes, const std::string& sourceName) {
    StoryScript story = Read(bytes, sourceName);
    try {
        CheckReviewGuidsUnused(story);
    } catch (const StoryError& error) {
        throw StoryError(sourceName, error.Line(), error.Fault());
    }
    ReviewBlocks::AddAll(story.Blocks);
    return story;
}

} // namespace game
