// The live reload (`relay --watch`) through the headless runner: the story and the term table
// are edited on disk while the game runs, `reload` waits for the game to take the change in,
// and the feed shows the new story going on from where the player was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "main/conversation/ConversationApp.h"

namespace {

using namespace conversation;
using nlohmann::json;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Saved as many editors do: a new file renamed over the old one.
void SaveAs(const fs::path& file, const std::string& text) {
    fs::path temporary = file;
    temporary += ".tmp";
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, file);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::vector<std::string> FeedTexts(const json& game) {
    std::vector<std::string> texts;
    for (const json& item : game["items"]) texts.push_back(item.value("text", item.value("answerText", std::string())));
    return texts;
}

class StoryReloadTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        story = data.parent_path() / (data.filename().string() + "-story.xml");
        terms = data.parent_path() / (data.filename().string() + "-terms.csv");
        originalStory = ReadAll(Fixture("story.xml"));
        originalTerms = ReadAll(Fixture("terms.csv"));
        SaveAs(story, originalStory);
        SaveAs(terms, originalTerms);
        app = std::make_unique<ConversationApp>(data, story, terms);
        app->options.Watch = true;
        app->SaveRecord({Main});
        app->StartConversation();
        // Into the block of answer 1: its first message is on screen, its choice not yet.
        ASSERT_EQ(app->Run("seconds 6\nanswer 1\nseconds 1.5"), 0);
        ASSERT_EQ(app->Feed()["items"].size(), 6u);
    }
    void TearDown() override {
        app.reset();
        fs::remove(story);
        fs::remove(terms);
        ConversationTest::TearDown();
    }

    // The block of answer 1 with its first message changed and a message added before its choice.
    std::string EditedStory() const {
        return Replaced(originalStory, R"(<Block GUID="10000000-0000-4000-8000-000000000002">
    <Item Type="Text" Text="t10"/>)",
                        R"(<Block GUID="10000000-0000-4000-8000-000000000002">
    <Item Type="Text" Text="edited"/>
    <Item Type="Text" Text="added"/>)");
    }
    std::string EditedTerms() const { return originalTerms + "Quest/edited,Edited line,Правка\nQuest/added,Added line,Новая\n"; }

    bool IsFaultShown() {
        engine::GameObject* banner = app->game().gameObject()->Find("ReloadFault");
        return banner && banner->activeInHierarchy();
    }

    fs::path story, terms;
    std::string originalStory, originalTerms;
    std::unique_ptr<ConversationApp> app;
};

TEST_F(StoryReloadTest, AnEditShowsInTheFeedAndTheStoryGoesOnFromThePlayersPlace) {
    SaveAs(terms, EditedTerms());
    SaveAs(story, EditedStory());
    ASSERT_EQ(app->Run("reload"), 0);

    json game = app->Feed();
    EXPECT_EQ(game["ReloadFault"], "");
    EXPECT_EQ(app->Dump()["Player"]["History"], (std::vector<std::string>{Main, Yes})) << "the history still fits";
    ASSERT_EQ(game["items"].size(), 6u);
    EXPECT_EQ(FeedTexts(game)[4], "Yes") << "the answer taken is shown again";
    EXPECT_EQ(FeedTexts(game)[5], "Edited line");

    ASSERT_EQ(app->Run("seconds 3"), 0);
    game = app->Feed();
    ASSERT_EQ(game["items"].size(), 8u) << "the added message, then the choice";
    EXPECT_EQ(FeedTexts(game)[6], "Added line");
    EXPECT_EQ(game["items"][7]["kind"], "SelectItem");
    EXPECT_EQ(game["items"][7]["text1"], "Left");
}

// Every kind of broken edit keeps the last good story running and shows its fault, with the file
// and the line, until the file is fixed.
TEST_F(StoryReloadTest, ABrokenEditKeepsTheLastGoodStoryAndShowsItsFaultUntilFixed) {
    const struct {
        const char* Name;
        std::string Story;
        std::string Terms;
        std::string FaultStart;
    } cases[] = {
        {"unclosed block", Replaced(originalStory, "</Story>", ""), originalTerms, story.string() + ":"},
        {"duplicate GUID",
         Replaced(originalStory, "<Block GUID=\"10000000-0000-4000-8000-000000000003\">",
                  "<Block GUID=\"10000000-0000-4000-8000-000000000002\">"),
         originalTerms, story.string() + ":19: duplicate block GUID"},
        {"term table with an open quote", originalStory, originalTerms + "Quest/x,\"open\n", terms.string() + ":"},
    };
    int reloads = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SaveAs(story, c.Story);
        SaveAs(terms, c.Terms);
        ASSERT_EQ(app->Run("reload"), 0);
        json game = app->Feed();
        EXPECT_EQ(game["ReloadCount"], ++reloads);
        EXPECT_EQ(game["ReloadFault"].get<std::string>().rfind(c.FaultStart, 0), 0u) << game["ReloadFault"];
        EXPECT_TRUE(IsFaultShown());
        EXPECT_EQ(game["items"].size(), 6u) << "the feed stands as it was";

        // The fix: the story reads again and the banner goes.
        SaveAs(story, originalStory);
        SaveAs(terms, originalTerms);
        ASSERT_EQ(app->Run("reload"), 0);
        ++reloads;
        EXPECT_EQ(app->Feed()["ReloadFault"], "");
        EXPECT_FALSE(IsFaultShown());
    }

    // While a fault is shown, the last good story plays on: its choice still leads on.
    SaveAs(story, Replaced(originalStory, "</Story>", ""));
    ASSERT_EQ(app->Run("reload\nseconds 2\nanswer 1\nseconds 2"), 0);
    EXPECT_TRUE(IsFaultShown());
    EXPECT_EQ(app->Dump()["Player"]["History"], (std::vector<std::string>{Main, Yes, YesLeft}));
}

// An edit that takes away the way the player came keeps the longest playable beginning of the
// history, as a save from an earlier script is repaired: here the first choice no longer leads to
// the player's block, so the story goes back to the first block and plays it again.
TEST_F(StoryReloadTest, AnEditThatCutsThePlayersWayKeepsTheLongestPlayableBeginning) {
    SaveAs(story, Replaced(originalStory, R"(Block1="10000000-0000-4000-8000-000000000002" Block2)",
                           R"(Block1="10000000-0000-4000-8000-000000000005" Block2)"));
    ASSERT_EQ(app->Run("reload"), 0);
    json dump = app->Dump();
    EXPECT_EQ(dump["Player"]["History"], (std::vector<std::string>{Main}));
    EXPECT_EQ(dump["Player"]["CurrentIndex"], 0);
    EXPECT_TRUE(dump["Game"]["items"].empty()) << "the first block starts over";
    ASSERT_EQ(app->Run("seconds 6"), 0);
    EXPECT_EQ(app->Feed()["items"].size(), 5u);
}

// When nothing of the history fits (the first block has a new GUID), the story starts again at
// the new first block and the player's settings stay.
TEST_F(StoryReloadTest, AnEditThatKeepsNothingOfTheHistoryStartsAgainWithTheSettingsKept) {
    const std::string renamed = "10000000-0000-4000-8000-0000000000aa";
    app->game().Player().IsMusicEnabled = false; // as the settings panel's switch leaves it
    SaveAs(story, Replaced(originalStory, std::string("<Block GUID=\"") + Main + "\">", "<Block GUID=\"" + renamed + "\">"));
    ASSERT_EQ(app->Run("reload\nseconds 3"), 0);
    json dump = app->Dump();
    EXPECT_EQ(dump["Player"]["History"], (std::vector<std::string>{renamed}));
    EXPECT_EQ(dump["Player"]["Language"], "English");
    EXPECT_EQ(dump["Player"]["IsMusicEnabled"], false);
    EXPECT_EQ(dump["Game"]["GameAction"], "MainAction") << "no second opening";
    EXPECT_EQ(dump["Game"]["items"].size(), 2u);
}

// Without a change there is nothing to wait for: the runner says so instead of hanging.
TEST_F(StoryReloadTest, ReloadWithoutAChangeFailsAfterItsTimeLimit) {
    EXPECT_EQ(app->Run("reload 0.3"), 2);
}

} // namespace
