// Stories and records that do not fit together: an answer into a missing block, and a record
// whose review branch returns to a block this script no longer has.
#include "ChainStory.h"
#include "ConversationApp.h"
#include "game/story/ReviewBlocks.h"

namespace conversation {
namespace {

// Both tests save a record, start the conversation from it and compare the dumped state after a
// few commands. The record has to be on disk before StartConversation, since the tests expect play
// to resume from it. Each test then answers again, to show that the story can still be played on
// after the broken link.
class DamagedInputTest : public ConversationTest {};

TEST_F(DamagedInputTest, AnAnswerIntoAMissingBlockLeavesTheChoiceOpenAndTheHistoryWhole) {
    ConversationApp app(data, Fixture("broken_link.xml"), Fixture("terms.csv"));
    app.SaveRecord({"30000000-0000-4000-8000-000000000001"});
    app.StartConversation();
    ASSERT_EQ(app.Run("dt 2\nframes 3\nanswer 2\nframes 3"), 0);
    json d = app.Dump();
    // Size 1 means that the failed answer added nothing: the history still holds just the starting
    // block.
    EXPECT_EQ(d["Player"]["History"].size(), 1u);
    EXPECT_EQ(d["Game"]["CurrentBlock"], "30000000-0000-4000-8000-000000000001");
    EXPECT_EQ(d["Game"]["items"].back()["selected"], 0) << "the player can still take the other answer";
    ASSERT_EQ(app.Run("answer 1\nframes 3"), 0);
    EXPECT_TRUE(app.Feed()["IsEnd"].get<bool>());
}

TEST_F(DamagedInputTest, AReturnToAMissingBlockGoesBackToTheAnswerBeforeTheBranch) {
    ConversationApp app(data, WriteChainStory(data, 13), Fixture("terms.csv"));
    std::vector<std::string> history;
    for (int level = 0; level < 10; ++level) history.push_back(ChainBlock(level, 'a'));
    // `history` stays the expected result, ten a-side blocks for levels 0 to 9; `saved` adds the
    // two review blocks that loading must drop again.
    std::vector<std::string> saved = history;
    saved.push_back(game::ReviewBlocks::reviewBlock1.ToString());
    saved.push_back(game::ReviewBlocks::reviewBlock6.ToString());
    game::PlayerData p;
    for (const std::string& g : saved) p.History.push_back(G(g.c_str()));
    p.BlockAfterReview = G("20000000-0000-4000-8000-0000000000ff");
    p.Language = "English";
    // Saved through SaveFile directly, because the record needs a BlockAfterReview as well as its
    // history.
    ASSERT_TRUE(game::SaveFile(data).Save(p).Ok);
    app.StartConversation();
    ASSERT_EQ(app.Run("dt 2\nframes 3"), 0);
    json d = app.Dump();
    EXPECT_EQ(d["Player"]["History"], history);
    EXPECT_EQ(d["Player"]["BlockAfterReview"], engine::Guid().ToString());
    EXPECT_EQ(d["Game"]["items"].back()["selected"], 0) << "the tenth answer can be given again";
    // Answer 1 repeats the tenth answer and enters the review branch; answer 2 leaves it, this
    // time to a block that exists, level 10.
    ASSERT_EQ(app.Run("answer 1\nframes 3\nanswer 2\nframes 4"), 0);
    EXPECT_EQ(app.Dump()["Player"]["History"].back(), ChainBlock(10, 'a')) << "through the branch and back";
}

} // namespace
} // namespace conversation
