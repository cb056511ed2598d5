#include "game/story/ReviewBlocks.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "StoryTestTerms.h"
#include "game/story/StoryError.h"

using engine::Guid;
using game::Block;
using game::BlockItemType;
using game::ReviewBlocks;

namespace {

// One text per step: "text KEY" or "choice KEY1/KEY2 -> GUID1/GUID2", keys without the prefix.
std::vector<std::string> Steps(const Block& block) {
    auto bare = [](std::optional<std::string_view> key) { return key ? std::string(key->substr(6)) : std::string("<none>"); };
    std::vector<std::string> steps;
    for (const auto& step : block) {
        if (step.Type() == BlockItemType::Text) steps.push_back("text " + bare(step.TextID()));
        else if (step.Type() == BlockItemType::Select)
            steps.push_back("choice " + bare(step.Text1ID()) + "/" + bare(step.Text2ID()) + " -> " +
                            step.Block1().ToString().substr(0, 8) + "/" + step.Block2().ToString().substr(0, 8));
        else steps.push_back("other");
    }
    return steps;
}

class ReviewBlocksTest : public StoryTestTerms {};

} // namespace

TEST_F(ReviewBlocksTest, TheEightBlocksHoldTheirStepsAndTargets) {
    UseTerms({});
    std::map<Guid, Block> blocks;
    ReviewBlocks::AddAll(blocks);
    struct Case {
        Guid Block;
        std::vector<std::string> Steps;
    };
    std::vector<Case> cases = {
        {ReviewBlocks::reviewBlock1, {"text id_etc", "text id_review_001", "choice id_review_002/id_review_003 -> 38f43fef/771bf247"}},
        {ReviewBlocks::reviewBlock2, {"text id_review_004", "choice id_review_005/id_review_006 -> 20ab8de7/db1c2ea2"}},
        {ReviewBlocks::reviewBlock3, {"text id_review_007", "choice id_review_008/id_review_009 -> 4faf2784/aaeec180"}},
        {ReviewBlocks::reviewBlock4, {"text id_review_010", "choice id_review_011/id_review_012 -> 242a1a84/242a1a84"}},
        {ReviewBlocks::reviewBlock5, {"text id_review_013", "choice id_review_014/id_review_015 -> db1c2ea2/aaeec180"}},
        {ReviewBlocks::reviewBlock6, {"text id_review_017", "text id_etc"}},
        {ReviewBlocks::reviewBlock7, {"text id_review_016", "text id_etc"}},
        {ReviewBlocks::reviewBlock, {"text id_etc"}},
    };
    ASSERT_EQ(blocks.size(), cases.size());
    for (const auto& c : cases) {
        ASSERT_TRUE(blocks.contains(c.Block)) << c.Block.ToString();
        EXPECT_EQ(blocks.at(c.Block).Guid, c.Block);
        EXPECT_EQ(Steps(blocks.at(c.Block)), c.Steps) << c.Block.ToString() << ": no ending appended";
    }
    EXPECT_EQ(ReviewBlocks::reviewBlock1.ToString(), "a13cbfc1-e150-413c-becd-413de7c73635");
}

TEST_F(ReviewBlocksTest, DelaysStartAtZeroAndAddUpTheStepTimes) {
    UseTerms({{"Quest/id_etc", std::string(50, 'x'), ""}, {"Quest/id_review_001", std::string(20, 'y'), ""}});
    std::map<Guid, Block> blocks;
    ReviewBlocks::AddAll(blocks);
    const Block& first = blocks.at(ReviewBlocks::reviewBlock1);
    ASSERT_EQ(first.Count(), 3);
    EXPECT_EQ(first[0].ShowDelay, 0);
    EXPECT_EQ(first[1].ShowDelay, engine::SecondsToTicks(3.163));
    EXPECT_EQ(first[2].ShowDelay, engine::SecondsToTicks(4.463));
}

TEST_F(ReviewBlocksTest, AddingAGuidTheTableHoldsFails) {
    std::map<Guid, Block> blocks;
    blocks.emplace(ReviewBlocks::reviewBlock5, Block());
    EXPECT_THROW(ReviewBlocks::AddAll(blocks), game::StoryError);
    try {
        ReviewBlocks::AddReviewBlock(blocks, ReviewBlocks::reviewBlock5, {});
    } catch (const game::StoryError& error) {
        EXPECT_EQ(std::string(error.what()), "review block 242a1a84-f231-409b-b226-d2cd62e10f4a is already in the block table");
    }
    EXPECT_EQ(ReviewBlocks::Guids().size(), 8u);
    EXPECT_EQ(ReviewBlocks::Guids().back(), ReviewBlocks::reviewBlock);
}
