#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "engine/io/FileIO.h"
#include "game/story/StoryCheck.h"

namespace {

using game::FindingSeverity;
using game::StoryCheck;
using game::StoryFinding;
using testing::UnorderedElementsAreArray;

constexpr FindingSeverity E = FindingSeverity::Error;
constexpr FindingSeverity W = FindingSeverity::Warning;

std::string Fixture(const std::string& name) {
    std::optional<std::string> text = engine::ReadTextFile(std::string(std::getenv("RELAY_FIXTURES")) + "/authoring/" + name);
    EXPECT_TRUE(text) << name;
    return text.value_or("");
}

engine::Guid G(const char* text) { return *engine::Guid::Parse(text); }
engine::Guid Numbered(char last) { return G((std::string("00000000-0000-0000-0000-00000000000") + last).c_str()); }

// What a finding says, without its wording.
using Gist = std::tuple<FindingSeverity, std::string, std::string, int, engine::Guid, std::string>;

std::vector<Gist> Gists(const std::vector<StoryFinding>& findings) {
    std::vector<Gist> gists;
    for (const StoryFinding& f : findings) gists.emplace_back(f.Severity, f.Code, f.File, f.Line, f.Block, f.Key);
    return gists;
}

std::vector<StoryFinding> CheckInline(const std::string& script,
                                      const std::string& terms = "Key,English,Russian\nCommon/unused,x,x\n") {
    return StoryCheck::Run({script, "story.xml", terms, "terms.csv"});
}

TEST(StoryCheck, ReportsEveryPlantedFaultOnceAtItsLine) {
    const std::string script = Fixture("faults.xml");
    const std::string terms = Fixture("faults_terms.csv");
    const std::vector<StoryFinding> findings = StoryCheck::Run({script, "faults.xml", terms, "faults_terms.csv"});

    const std::string xml = "faults.xml", csv = "faults_terms.csv";
    const std::vector<Gist> expected = {
        {W, "ignored-time", xml, 6, Numbered('a'), ""},
        {E, "missing-text", xml, 7, Numbered('a'), "Quest/untranslated"},
        {W, "unknown-type", xml, 11, Numbered('b'), ""},
        {E, "missing-text", xml, 12, Numbered('b'), "Quest/nosuchterm"},
        {W, "empty-text", xml, 13, Numbered('b'), "Quest/blank"},
        {W, "ignored-time", xml, 14, Numbered('b'), ""},
        {E, "missing-block", xml, 15, Numbered('b'), ""},
        {W, "empty-text", xml, 18, Numbered('c'), ""},
        {W, "unreachable-block", xml, 22, Numbered('f'), ""},
        {W, "unreachable-block", xml, 25, G("d4ef111f-64fe-49d7-b534-86a2a34cdf5f"), ""},
        {E, "comic-ending", xml, 25, G("d4ef111f-64fe-49d7-b534-86a2a34cdf5f"), ""},
        {E, "comic-ending", xml, 0, G("a5ec7a93-ed9d-46c4-baf6-9111e5a1010d"), ""},
        {E, "comic-ending", xml, 0, G("6da035ce-c32a-483f-8156-7a2337f9a314"), ""},
        {W, "unused-term", csv, 8, engine::Guid(), "Quest/orphan"},
        {W, "unused-term", csv, 10, engine::Guid(), "Quest/forgotten"},
    };
    EXPECT_THAT(Gists(findings), UnorderedElementsAreArray(expected));
    EXPECT_EQ(StoryCheck::CountErrors(findings), 6);
}

TEST(StoryCheck, TermLinesAreTheSameWhateverTheLineEnds) {
    const std::string lf = Fixture("faults_terms.csv");
    for (const std::string end : {"\r\n", "\r"}) {
        std::string terms;
        for (char c : lf) terms += c == '\n' ? end : std::string(1, c);
        std::vector<Gist> unused;
        for (const Gist& g : Gists(StoryCheck::Run({Fixture("faults.xml"), "faults.xml", terms, "faults_terms.csv"})))
            if (std::get<1>(g) == "unused-term") unused.push_back(g);
        const std::vector<Gist> expected = {
            {W, "unused-term", "faults_terms.csv", 8, engine::Guid(), "Quest/orphan"},
            {W, "unused-term", "faults_terms.csv", 10, engine::Guid(), "Quest/forgotten"},
        };
        EXPECT_THAT(unused, UnorderedElementsAreArray(expected)) << (end == "\r" ? "CR" : "CRLF");
    }
}

TEST(StoryCheck, ListsFindingsByFileAndLine) {
    const std::vector<StoryFinding> findings =
        StoryCheck::Run({Fixture("faults.xml"), "faults.xml", Fixture("faults_terms.csv"), "faults_terms.csv"});
    for (size_t i = 1; i < findings.size(); ++i) {
        const StoryFinding& a = findings[i - 1];
        const StoryFinding& b = findings[i];
        if (a.File == b.File) EXPECT_LE(a.Line, b.Line) << b.Message;
        else EXPECT_EQ(b.File, "faults_terms.csv") << "the script's findings come first";
    }
}

TEST(StoryCheck, WordsTheIgnoredTimeOfAWaitStepForItsAuthor) {
    const std::vector<StoryFinding> findings =
        StoryCheck::Run({Fixture("faults.xml"), "faults.xml", Fixture("faults_terms.csv"), "faults_terms.csv"});
    auto wait = std::find_if(findings.begin(), findings.end(), [](auto& f) { return f.Line == 6; });
    ASSERT_NE(wait, findings.end());
    EXPECT_EQ(wait->Message, "the reader ignores Time; a Wait step lasts no time, the next step follows after 1 s");
}

// Faults the game's reader stops at are reported one by one, and the check goes on after each.
TEST(StoryCheck, ReportsEveryStructuralFaultAndTheOrdinaryOnesAfterIt) {
    const std::string script = Fixture("many_faults.xml");
    const std::string terms = Fixture("faults_terms.csv");
    const std::vector<StoryFinding> findings = StoryCheck::Run({script, "many_faults.xml", terms, "faults_terms.csv"});

    const std::string xml = "many_faults.xml";
    const engine::Guid comic2 = G("d4ef111f-64fe-49d7-b534-86a2a34cdf5f");
    std::vector<Gist> expected = {
        {E, "bad-guid", xml, 6, Numbered('a'), ""},
        {E, "duplicate-guid", xml, 12, Numbered('b'), ""},
        {E, "missing-guid", xml, 15, engine::Guid(), ""},
        {E, "bad-guid", xml, 18, engine::Guid(), ""},
        {E, "reserved-guid", xml, 19, G("db1c2ea2-53e5-46fc-9075-7073f337b69e"), ""},
        {W, "unknown-type", xml, 21, comic2, ""},
        {E, "missing-text", xml, 22, comic2, "Quest/nosuchterm"},
        {E, "missing-block", xml, 25, G("a5ec7a93-ed9d-46c4-baf6-9111e5a1010d"), ""},
        {E, "comic-ending", xml, 24, G("a5ec7a93-ed9d-46c4-baf6-9111e5a1010d"), ""},
        {W, "unreachable-block", xml, 27, G("b29bd919-aa9d-4e8b-a5a4-95a60ba06350"), ""},
        {W, "unreachable-block", xml, 28, G("6da035ce-c32a-483f-8156-7a2337f9a314"), ""},
    };
    std::vector<Gist> inScript;
    for (const Gist& gist : Gists(findings))
        if (std::get<2>(gist) == xml) inScript.push_back(gist);
    EXPECT_THAT(inScript, UnorderedElementsAreArray(expected));

    auto duplicate = std::find_if(findings.begin(), findings.end(), [](auto& f) { return f.Code == "duplicate-guid"; });
    ASSERT_NE(duplicate, findings.end());
    EXPECT_THAT(duplicate->Message, testing::HasSubstr("first on line 8"));
    EXPECT_THAT(duplicate->Message, testing::HasSubstr("goes on with the first definition"));
}

// Each structural fault alone: reported at its line, with the code that names its kind.
TEST(StoryCheck, NamesEachStructuralFaultAtItsLine) {
    const std::string first = "<Block GUID=\"00000000-0000-0000-0000-000000000001\"/>\n";
    const struct {
        const char* Name;
        std::string Script;
        const char* Code;
        int Line;
    } cases[] = {
        {"block without GUID", "<S>\n" + first + "<Block Name=\"x\"/>\n</S>", "missing-guid", 3},
        {"duplicate GUID", "<S>\n" + first + "\n" + first + "</S>", "duplicate-guid", 4},
        {"GUID that is not GUID text", "<S>\n<Block GUID=\"nope\"/>\n</S>", "bad-guid", 2},
        {"answer that is not GUID text",
         "<S>\n<Block GUID=\"00000000-0000-0000-0000-000000000001\">\n<Item Type=\"Select\" Block1=\"zz\"/>\n</Block>\n</S>",
         "bad-guid", 3},
        {"GUID of the review conversation", "<S>\n" + first + "<Block GUID=\"DB1C2EA2-53E5-46FC-9075-7073F337B69E\"/>\n</S>",
         "reserved-guid", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<StoryFinding> findings = CheckInline(c.Script);
        auto fault = std::find_if(findings.begin(), findings.end(), [&](auto& f) { return f.Code == c.Code; });
        ASSERT_NE(fault, findings.end());
        EXPECT_EQ(fault->Severity, E);
        EXPECT_EQ(fault->File, "story.xml");
        EXPECT_EQ(fault->Line, c.Line);
        EXPECT_EQ(std::count_if(findings.begin(), findings.end(), [&](auto& f) { return f.Code == c.Code; }), 1);
    }
}

// XML that cannot be parsed ends the check at its line; the faults well before it are still
// reported (the parser reads some way ahead, so a fault just before the break may not be).
TEST(StoryCheck, StopsOnlyAtXmlThatCannotBeParsed) {
    std::string script = "<S>\n<Block Name=\"x\"/>\n";
    for (int i = 0; i < 200; ++i) script += "<!-- a note that takes up room in the document -->\n";
    script += "<Block GUID=\"00000000-0000-0000-0000-000000000002\">\n"
              "<Item Type=\"Select\" Block1=\"00000000-0000-0000-0000-000000000009\"/>\n</S>";
    const std::vector<StoryFinding> findings = CheckInline(script);
    std::vector<std::pair<std::string, int>> seen;
    for (const StoryFinding& f : findings) seen.emplace_back(f.Code, f.Line);
    EXPECT_THAT(seen, testing::ElementsAre(std::pair<std::string, int>("missing-guid", 2),
                                           std::pair<std::string, int>("malformed-xml", 205)))
        << "nothing is checked against a document cut short";
}

TEST(StoryCheck, FindsNothingInACompleteStory) {
    const std::string script = R"(<S>
<Block GUID="00000000-0000-0000-0000-000000000001">
  <Item Type="Text" Text="hi"/>
  <Item Type="Select" Select1="a" Select2="b" Block1="00000000-0000-0000-0000-000000000002" Block2="00000000-0000-0000-0000-000000000003"/>
</Block>
<Block GUID="00000000-0000-0000-0000-000000000002">
  <Item Type="Select" Select1="a" Select2="b" Block1="d4ef111f-64fe-49d7-b534-86a2a34cdf5f" Block2="a5ec7a93-ed9d-46c4-baf6-9111e5a1010d"/>
</Block>
<Block GUID="00000000-0000-0000-0000-000000000003">
  <Item Type="Select" Select1="a" Select2="b" Block1="b29bd919-aa9d-4e8b-a5a4-95a60ba06350" Block2="6da035ce-c32a-483f-8156-7a2337f9a314"/>
</Block>
<Block GUID="d4ef111f-64fe-49d7-b534-86a2a34cdf5f"><Item Type="Wait" Text="hi"/></Block>
<Block GUID="a5ec7a93-ed9d-46c4-baf6-9111e5a1010d"/>
<Block GUID="b29bd919-aa9d-4e8b-a5a4-95a60ba06350"/>
<Block GUID="6da035ce-c32a-483f-8156-7a2337f9a314"/>
</S>)";
    const std::string terms = "Key,English,Russian\nQuest/hi,Hi,Привет\nQuest/a,A,А\nQuest/b,B,Б\nQuest/id_review_002,x,x\nCommon/x,,\n";
    const std::vector<StoryFinding> findings = CheckInline(script, terms);
    EXPECT_THAT(Gists(findings), testing::IsEmpty());
    for (const StoryFinding& finding : findings) ADD_FAILURE() << finding.Line << ": " << finding.Message;
}

TEST(StoryCheck, ReportsABrokenTermTableAndStillChecksTheScript) {
    const std::string script = R"(<S>
<Block GUID="00000000-0000-0000-0000-000000000001">
  <Item Type="Select" Select1="a" Select2="b" Block1="00000000-0000-0000-0000-000000000009" Block2="00000000-0000-0000-0000-000000000001"/>
</Block>
</S>)";
    const std::vector<StoryFinding> findings = CheckInline(script, "Key,English\nQuest/a,A\n\"Quest/b,B\n");
    auto codeAt = [&](const std::string& code) {
        auto found = std::find_if(findings.begin(), findings.end(), [&](auto& f) { return f.Code == code; });
        return found == findings.end() ? -1 : found->Line;
    };
    EXPECT_EQ(codeAt("bad-terms"), 3);
    EXPECT_EQ(codeAt("missing-block"), 3);
    EXPECT_EQ(codeAt("missing-text"), -1) << "texts cannot be checked against a broken table";
}

} // namespace
