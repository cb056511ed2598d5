/*
 * Builds the review branch as a small graph of blocks: a block that goes on ends in a Select step
 * whose two answers name the next blocks, and an exit block ends in a Text step. AddAll puts the
 * graph into the caller's block table through AddReviewBlock, while IsReview and IsExit only
 * compare GUIDs and need no table. A block added here must also appear in Guids, and in IsExit if
 * it has no answers.
 */
#include "game/story/ReviewBlocks.h"

#include "game/story/StoryError.h"

namespace game {

namespace {
engine::Guid Constant(const char* text) { return *engine::Guid::Parse(text); }
} // namespace

const engine::Guid ReviewBlocks::reviewBlock1 = Constant("A13CBFC1-E150-413C-BECD-413DE7C73635");
const engine::Guid ReviewBlocks::reviewBlock2 = Constant("38F43FEF-EC07-4DA6-B953-B244292AC037");
const engine::Guid ReviewBlocks::reviewBlock3 = Constant("20AB8DE7-B961-46BA-A3A5-8E964EBFA70D");
const engine::Guid ReviewBlocks::reviewBlock4 = Constant("4FAF2784-4033-4263-8AB9-02086D049B3C");
const engine::Guid ReviewBlocks::reviewBlock5 = Constant("242A1A84-F231-409B-B226-D2CD62E10F4A");
const engine::Guid ReviewBlocks::reviewBlock6 = Constant("771BF247-F0DA-40F7-8951-677456B072B8");
const engine::Guid ReviewBlocks::reviewBlock7 = Constant("AAEEC180-7E94-49C3-8F70-A4EB14676816");
const engine::Guid ReviewBlocks::reviewBlock = Constant("DB1C2EA2-53E5-46FC-9075-7073F337B69E");

std::vector<engine::Guid> ReviewBlocks::Guids() {
    return {reviewBlock1, reviewBlock2, reviewBlock3, reviewBlock4, reviewBlock5, reviewBlock6, reviewBlock7, reviewBlock};
}

void ReviewBlocks::AddReviewBlock(std::map<engine::Guid, Block>& blocks, engine::Guid guid, std::vector<BlockItem> items) {
    if (blocks.contains(guid)) throw StoryError("", 0, "review block " + guid.ToString() + " is already in the block table");
    blocks.emplace(guid, Block(guid, std::move(items)));
}

// A throw part way leaves the blocks added before it in the table.
void ReviewBlocks::AddAll(std::map<engine::Guid, Block>& blocks) {
    AddReviewBlock(blocks, reviewBlock1,
                   {BlockItem("id_etc"), BlockItem("id_review_001"),
                    BlockItem("id_review_002", "id_review_003", reviewBlock2, reviewBlock6)});
    AddReviewBlock(blocks, reviewBlock2,
                   {BlockItem("id_review_004"), BlockItem("id_review_005", "id_review_006", reviewBlock3, reviewBlock)});
    AddReviewBlock(blocks, reviewBlock3,
                   {BlockItem("id_review_007"), BlockItem("id_review_008", "id_review_009", reviewBlock4, reviewBlock7)});
    // Both answers lead on to reviewBlock5, so this choice does not split the branch.
    AddReviewBlock(blocks, reviewBlock4,
                   {BlockItem("id_review_010"), BlockItem("id_review_011", "id_review_012", reviewBlock5, reviewBlock5)});
    AddReviewBlock(blocks, reviewBlock5,
                   {BlockItem("id_review_013"), BlockItem("id_review_014", "id_review_015", reviewBlock, reviewBlock7)});
    // No Select step ends these last three blocks, which is what IsExit must mirror.
    AddReviewBlock(blocks, reviewBlock6, {BlockItem("id_review_017"), BlockItem("id_etc")});
    AddReviewBlock(blocks, reviewBlock7, {BlockItem("id_review_016"), BlockItem("id_etc")});
    AddReviewBlock(blocks, reviewBlock, {BlockItem("id_etc")});
}

bool ReviewBlocks::IsReview(const engine::Guid& guid) {
    for (const engine::Guid& g : Guids())
        if (g == guid) return true;
    return false;
}

bool ReviewBlocks::IsExit(const engine::Guid& guid) {
    return guid == reviewBlock6 || guid == reviewBlock7 || guid == reviewBlock;
}

} // namespace game
