/*
 * Checks how a story step is built, from constructors or from an XML element, and how long it then
 * animates and stays on screen. Text steps take their durations from the length of the localized
 * text, so those tests first load a table of terms and look up keys under "Quest/". The other
 * kinds have fixed durations. The lookup happens when a duration is asked for, so the table and
 * the language may change after the item is made.
 */
#include "game/story/BlockItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoryTestTerms.h"
#include "engine/xml/XmlReader.h"
#include "game/story/StoryError.h"

using engine::Ticks;
using engine::TicksPerMillisecond;
using game::BlockItem;
using game::BlockItemType;

namespace {

constexpr Ticks Ms(int64_t ms) { return ms * TicksPerMillisecond; }

// Reads the first element of `xml` as an Item.
BlockItem LoadItem(const std::string& xml) {
    engine::XmlReader reader(xml);
    EXPECT_TRUE(reader.Read()) << reader.ErrorMessage();
    BlockItem item;
    item.Load(reader);
    return item;
}

std::string Repeat(const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
}

class BlockItemTest : public StoryTestTerms {};

} // namespace

// The show time is 40 ms a unit: 22 units give 880 ms. The expected animation times fit 43 units a
// second, rounded to milliseconds, with a floor of 500 ms: 21 units would be 488 and are raised to
// 500, 22 give 512 and 50 give 1163. Counting bytes instead would double the Cyrillic case to 44
// units.
TEST_F(BlockItemTest, TextTimingFollowsTheLengthInUtf16Units) {
    struct Case {
        const char* Label;
        std::string Text;
        Ticks Animation;
        Ticks Show;
    };
    const std::string cyrillic = "\xD0\xB6";           // one unit, two bytes
    const std::string emoji = "\xF0\x9F\x98\x80";      // two units (a surrogate pair), four bytes
    std::vector<Case> cases = {
        {"empty text", "", Ms(500), 0},
        {"20 units", Repeat("y", 20), Ms(500), Ms(800)},
        {"21 units: still the 0.5 s floor", Repeat("y", 21), Ms(500), Ms(840)},
        {"22 units: grows past the floor", Repeat("y", 22), Ms(512), Ms(880)},
        {"50 units", Repeat("x", 50), Ms(1163), Ms(2000)},
        {"22 Cyrillic letters count 22, not 44", Repeat(cyrillic, 22), Ms(512), Ms(880)},
        {"11 emoji count 22 units", Repeat(emoji, 11), Ms(512), Ms(880)},
        {"stray continuation bytes count one each", std::string(22, '\x80'), Ms(512), Ms(880)},
    };
    std::vector<std::vector<std::string>> rows;
    // The columns are the key, the English text and the Russian text. The key carries the "Quest/"
    // prefix here because the constructor below adds it to the bare key.
    for (size_t i = 0; i < cases.size(); ++i) rows.push_back({"Quest/k" + std::to_string(i), cases[i].Text, ""});
    UseTerms(rows);
    for (size_t i = 0; i < cases.size(); ++i) {
        BlockItem item("k" + std::to_string(i));
        EXPECT_EQ(item.AnimationTime(), cases[i].Animation) << cases[i].Label;
        EXPECT_EQ(item.ShowTime(), cases[i].Show) << cases[i].Label;
    }
}

// An item without a type serves as the ending and stays for 3 s. A key the table does not know is
// timed like a text of no length: the animation floor of 500 ms and no show time.
TEST_F(BlockItemTest, FixedTimingsOfTheOtherKinds) {
    struct Case {
        const char* Label;
        BlockItem Item;
        Ticks Animation;
        Ticks Show;
    };
    std::vector<Case> cases = {
        {"ending", BlockItem(), 0, Ms(3000)},
        {"choice", BlockItem("a", "b", {}, {}), Ms(500), Ms(1000)},
        {"wait read from the script", LoadItem(R"(<Item Type="Wait" Text="away" Time="30"/>)"), 0, Ms(1000)},
        {"text key unknown to the table", BlockItem("missing"), Ms(500), 0},
    };
    // The items exist already, yet this table is the one that counts, since they look their text
    // up only when asked for a duration.
    UseTerms({});
    for (const auto& c : cases) {
        EXPECT_EQ(c.Item.AnimationTime(), c.Animation) << c.Label;
        EXPECT_EQ(c.Item.ShowTime(), c.Show) << c.Label;
    }
}

// A text step fills only TextID and a choice only the two answer keys; the keys that do not apply
// stay unset, which is different from a key with nothing after the prefix.
TEST_F(BlockItemTest, ConstructorsPrefixTheKeys) {
    auto guid1 = *engine::Guid::Parse("00000000-0000-0000-0000-000000000001");
    auto guid2 = *engine::Guid::Parse("00000000-0000-0000-0000-000000000002");
    BlockItem text("id_etc");
    EXPECT_EQ(text.Type(), BlockItemType::Text);
    EXPECT_EQ(text.TextID(), "Quest/id_etc");
    EXPECT_FALSE(text.Text1ID());
    BlockItem choice("id_1", "id_2", guid1, guid2);
    EXPECT_EQ(choice.Type(), BlockItemType::Select);
    EXPECT_FALSE(choice.TextID());
    EXPECT_EQ(choice.Text1ID(), "Quest/id_1");
    EXPECT_EQ(choice.Text2ID(), "Quest/id_2");
    EXPECT_EQ(choice.Block1(), guid1);
    EXPECT_EQ(choice.Block2(), guid2);
    BlockItem ending;
    EXPECT_EQ(ending.Type(), BlockItemType::Unknown);
    EXPECT_TRUE(ending.Block1().IsEmpty());
    EXPECT_EQ(ending.ShowDelay, 0);
}

TEST_F(BlockItemTest, LoadReadsTheRecognisedAttributes) {
    // The attributes come in mixed order with an unknown one among them, which is ignored. The
    // second GUID has braces and capitals; both spellings are read, and ToString gives them back
    // in lower case without braces. The nested Item would turn the type into Wait if Load read
    // past the start tag.
    BlockItem item = LoadItem(R"(<Item Colour="red" Type="Select" Select1="id1" Select2="" )"
                              R"(Block1="aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee" Block2="{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEE0}" )"
                              R"(Text="id0"><Item Type="Wait"/></Item>)");
    EXPECT_EQ(item.Type(), BlockItemType::Select) << "the content is not part of the step";
    EXPECT_EQ(item.TextID(), "Quest/id0");
    EXPECT_EQ(item.Text1ID(), "Quest/id1");
    EXPECT_EQ(item.Text2ID(), "Quest/");
    EXPECT_EQ(item.Block1().ToString(), "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee");
    EXPECT_EQ(item.Block2().ToString(), "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeee0");
}

// Neither values nor attribute names are trimmed or folded: " Text" with a space and the attribute
// "type" both leave the step Unknown, and none of these is an error.
TEST_F(BlockItemTest, TypeIsExactAndCaseSensitive) {
    struct Case {
        const char* Attributes;
        BlockItemType Type;
    };
    std::vector<Case> cases = {
        {R"(Type="Text")", BlockItemType::Text},
        {R"(Type="Select")", BlockItemType::Select},
        {R"(Type="Wait")", BlockItemType::Wait},
        {"", BlockItemType::Unknown},
        {R"(Type="text")", BlockItemType::Unknown},
        {R"(Type=" Text")", BlockItemType::Unknown},
        {R"(Type="Final")", BlockItemType::Unknown},
        {R"(type="Text")", BlockItemType::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadItem(std::string("<Item ") + c.Attributes + "/>").Type(), c.Type) << c.Attributes;
}

// Signs, fractions, words and a number too big for 32 bits are all accepted without an exception,
// unlike a malformed GUID in an answer target.
TEST_F(BlockItemTest, WaitTimeIsAlwaysZeroAfterReading) {
    // The duration of a Wait step is its AnimationTime; whatever "Time" says, it comes out zero.
    const char* items[] = {
        R"(<Item Type="Wait" Time="30"/>)",
        R"(<Item Time="30" Type="Wait"/>)",
        R"(<Item Type="Wait" Time=" -5 "/>)",
        R"(<Item Type="Wait" Time="1.5"/>)",
        R"(<Item Type="Wait" Time="thirty"/>)",
        R"(<Item Type="Wait" Time="99999999999"/>)",
        R"(<Item Type="Wait" Time=""/>)",
    };
    UseTerms({});
    for (const char* xml : items) EXPECT_EQ(LoadItem(xml).AnimationTime(), 0) << xml;
}

// The second text is one digit short in its last group. The third element has no Type, so the
// targets are checked whatever kind of step it is.
TEST_F(BlockItemTest, BadGuidTextInAnAnswerTargetIsAnError) {
    const char* items[] = {
        R"(<Item Type="Select" Block1="not-a-guid"/>)",
        "<Item Type=\"Select\"\n Block2=\"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeee\"/>",
        R"(<Item Block1=""/>)",
    };
    for (const char* xml : items) {
        engine::XmlReader reader(xml);
        ASSERT_TRUE(reader.Read());
        BlockItem item;
        EXPECT_THROW(item.Load(reader), game::StoryError) << xml;
    }
}

// One item is measured in both languages without being loaded again. Ten Russian letters give 10 *
// 40 = 400 ms of show time, while the animation stays at its 500 ms floor.
TEST_F(BlockItemTest, DurationsFollowTheCurrentLanguage) {
    UseTerms({{"Quest/k", Repeat("x", 50), Repeat("\xD0\xB6", 10)}});
    BlockItem item("k");
    EXPECT_EQ(item.ShowTime(), Ms(2000));
    game::Language::SetCurrentLanguage("Russian");
    EXPECT_EQ(item.AnimationTime(), Ms(500));
    EXPECT_EQ(item.ShowTime(), Ms(400));
}
