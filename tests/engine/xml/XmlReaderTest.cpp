/*
 * Feeds in-memory XML to XmlReader and checks what comes back: the node stream, attribute values,
 * line numbers and errors. The bytes go into the constructor and a loop over Read() walks them.
 * Read() returns false both at the end and on an error, so the tests ask HasError() afterwards to
 * tell the two apart. NodeStream turns such a walk into strings for comparison, while the tables
 * of cases run the same loop over accepted and refused documents.
 */
#include "engine/xml/XmlReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::XmlAttribute;
using engine::XmlBlankText;
using engine::XmlNodeType;
using engine::XmlReader;
using testing::HasSubstr;

namespace {

// One line per node: "E name line", "/ name line", "T value", "O" — a compact picture of the
// node stream to compare against.
std::vector<std::string> NodeStream(XmlReader& reader) {
    std::vector<std::string> nodes;
    while (reader.Read()) {
        switch (reader.NodeType()) {
        case XmlNodeType::Element:
            nodes.push_back("E " + std::string(reader.Name()) + (reader.IsEmptyElement() ? "/" : "") + " " +
                            std::to_string(reader.LineNumber()));
            break;
        case XmlNodeType::EndElement: nodes.push_back("/ " + std::string(reader.Name())); break;
        case XmlNodeType::Text: nodes.push_back("T " + reader.Value()); break;
        default: nodes.push_back("O"); break;
        }
    }
    return nodes;
}

} // namespace

namespace engine {
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of
// XmlAttribute, not in the unnamed one.
void PrintTo(const XmlAttribute& a, std::ostream* out) { *out << a.Name << "=\"" << a.Value << "\""; }
} // namespace engine

TEST(XmlReaderTest, WalksElementsEndTagsTextAndOtherNodesInOrder) {
    const char* document = "<?xml version=\"1.0\"?>\n"
                           "<Root>\n"
                           "  <Block GUID=\"a\"/>\n"
                           "  <!-- note -->\n"
                           "  <Item>hi <![CDATA[<raw>]]> <Step/>  </Item>\n"
                           "</Root>";
    XmlReader reader(document);
    std::vector<std::string> expected = {"E Root 2", "O", "E Block/ 3", "O", "O",     "O",      "E Item 5",
                                         "T hi ",    "T <raw>", "O", "E Step/ 5", "O", "/ Item", "O", "/ Root"};
    EXPECT_EQ(NodeStream(reader), expected);
    EXPECT_FALSE(reader.HasError());
    EXPECT_FALSE(reader.Read()) << "stays at the end";

    // Skipped blanks: the runs between tags go, the comment, the text and every line stay.
    XmlReader skipping(document, XmlBlankText::Skipped);
    // Four of the 15 entries go: the blanks after Root, Block, the comment and Item. The two blank
    // runs inside Item, which holds text as well, are still reported.
    std::vector<std::string> withoutBlanks = {"E Root 2", "E Block/ 3", "O",     "E Item 5", "T hi ",
                                              "T <raw>",  "O",          "E Step/ 5", "O", "/ Item", "/ Root"};
    EXPECT_EQ(NodeStream(skipping), withoutBlanks);
    EXPECT_FALSE(skipping.HasError());
}

TEST(XmlReaderTest, GivesAttributesInDocumentOrderWithEntitiesResolved) {
    XmlReader reader("<Item Type=\"Text\" Text='id&amp;1' Time=\" 5 \" a:b=\"&#x416;\" xmlns:a=\"urn:x\"/>");
    ASSERT_TRUE(reader.Read());
    // The namespace declaration is written last but expected first; the others keep their written
    // order. The spaces in " 5 " survive, and &#x416; becomes the two UTF-8 bytes D0 96.
    std::vector<XmlAttribute> expected = {
        {"xmlns:a", "urn:x"}, {"Type", "Text"}, {"Text", "id&1"}, {"Time", " 5 "}, {"a:b", "\xD0\x96"}};
    EXPECT_EQ(reader.Attributes(), expected);
    EXPECT_EQ(reader.Name(), "Item") << "reading attributes leaves the reader on the element";
    EXPECT_TRUE(reader.IsEmptyElement());
    EXPECT_FALSE(reader.Read());
    EXPECT_FALSE(reader.HasError());
}

// The values are views into libxml2's strings: empty values and values with references come
// from different places in it, and each must still show its own value.
TEST(XmlReaderTest, KeepsEveryAttributeValueOfAnElementApart) {
    XmlReader reader("<R A=\"\" B=\"one&amp;two\" C=\"\" D=\"&#x416;&lt;\" E=\"three\"/>");
    ASSERT_TRUE(reader.Read());
    std::vector<XmlAttribute> expected = {{"A", ""}, {"B", "one&two"}, {"C", ""}, {"D", "\xD0\x96<"}, {"E", "three"}};
    EXPECT_EQ(reader.Attributes(), expected);
    EXPECT_EQ(reader.LineNumber(), 1);
    EXPECT_EQ(reader.Attributes(), expected) << "asking again gives the same views";
}

TEST(XmlReaderTest, ReadsTheEncodingFromTheDeclarationOrTheByteOrderMark) {
    struct Case {
        const char* Label;
        std::string Bytes;
    };
    const std::string cyrillicUtf8 = "\xD0\x96"; // Ж
    // Each case spells the same letter, U+0416, in its own encoding. The UTF-16 bytes need the
    // explicit length 22 (a 2-byte mark and ten 2-byte units), since a string built from the bare
    // literal would end at the first zero byte.
    std::vector<Case> cases = {
        {"utf-8 without declaration", "<R A=\"\xD0\x96\"/>"},
        {"utf-8 with byte-order mark", "\xEF\xBB\xBF<R A=\"\xD0\x96\"/>"},
        {"windows-1251 declaration", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><R A=\"\xC6\"/>"},
        {"utf-16 little endian with mark", std::string("\xFF\xFE<\0R\0 \0A\0=\0\"\0\x16\x04\"\0/\0>\0", 22)},
    };
    for (const auto& c : cases) {
        XmlReader reader(c.Bytes);
        ASSERT_TRUE(reader.Read()) << c.Label << ": " << reader.ErrorMessage();
        ASSERT_EQ(reader.Attributes().size(), 1u) << c.Label;
        EXPECT_EQ(reader.Attributes()[0].Value, cyrillicUtf8) << c.Label;
    }
}

TEST(XmlReaderTest, LineNumbersHoldPastSixtyFiveThousandLines) {
    std::string text = "<R>" + std::string(70000, '\n') + "<Deep/></R>";
    XmlReader reader(text);
    while (reader.Read() && reader.Name() != "Deep") {
    }
    EXPECT_EQ(reader.LineNumber(), 70001);
}

TEST(XmlReaderTest, MalformedDocumentsStopWithLineAndMessage) {
    struct Case {
        const char* Label;
        std::string Bytes;
        int Line; // -1: any line
        const char* MessagePart;
    };
    std::vector<Case> cases = {
        {"mismatched end tag", "<R>\n<Block>\n</Item>\n</R>", 3, "mismatch"},
        {"unclosed root", "<R>\n<Block/>\n", 2, ""},
        {"bad attribute quoting", "<R>\n<Item Type=Text/>\n</R>", 2, "AttValue"},
        {"text after the root", "<R/>\n<S/>", 2, "Extra content"},
        {"undeclared entity", "<R>\n&nope;</R>", 2, "nope"},
        {"empty document", "", 1, "empty"},
        {"bad utf-8", "<R A=\"\xC3\x28\"/>", 1, "UTF-8"},
        {"bytes the declared encoding cannot convert", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<R A=\"\xA1" "e\"/>", -1, "conversion"},
    };
    for (const auto& c : cases) {
        // libxml2 prints errors to stderr unless a handler is set, so the capture starts early
        // enough to cover the constructor. It is closed in each turn, as GoogleTest allows one
        // stderr capture at a time.
        testing::internal::CaptureStderr();
        XmlReader reader(c.Bytes);
        while (reader.Read()) {
        }
        std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(reader.HasError()) << c.Label;
        if (c.Line >= 0) {
            EXPECT_EQ(reader.ErrorLine(), c.Line) << c.Label;
        } else {
            EXPECT_GT(reader.ErrorLine(), 0) << c.Label << ": where the parser stood";
        }
        EXPECT_THAT(reader.ErrorMessage(), HasSubstr(c.MessagePart)) << c.Label;
        EXPECT_EQ(printed, "") << c.Label << ": errors are reported, never printed";
        EXPECT_FALSE(reader.Read()) << c.Label;
    }
}

TEST(XmlReaderTest, RefusesEntityDeclarationsBeforeExpandingAny) {
    // One 1 MB entity named in 2,000 attributes would be copied out at each of them (2 GB).
    std::string huge = "<!DOCTYPE Story [\n<!ENTITY big \"" + std::string(1 << 20, 'x') + "\">\n]>\n<Story>";
    for (int i = 0; i < 2000; ++i) huge += "<Item Text=\"&big;\"/>";
    huge += "</Story>";
    // Writes ASCII as little-endian UTF-16: the mark, then each character with a zero high byte.
    // The braces matter: they make a string of two characters, whereas parentheses would give c
    // copies of the zero byte.
    auto utf16 = [](std::string_view ascii) {
        std::string bytes = "\xFF\xFE";
        for (char c : ascii) bytes += std::string{c, '\0'};
        return bytes;
    };
    struct Case {
        const char* Label;
        std::string Bytes;
        int Line;
    };
    // The line is that of the entity declaration: in the third case the XML declaration, a
    // comment, the DOCTYPE and a blank line put it on 5. The "]" in the quoted id and in the
    // comment must not be taken for the end of the internal subset.
    std::vector<Case> cases = {
        {"a 1 MB entity named 2,000 times", huge, 2},
        {"a file entity", "<!DOCTYPE R [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>\n<R>&secret;</R>", 1},
        {"after the declaration and a comment", "<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE R [\n\n<!ENTITY a \"b\">]><R/>", 5},
        {"a parameter entity", "<!DOCTYPE R [ <!ENTITY % p \"x\"> ]>\n<R/>", 1},
        {"behind an external id and a comment", "<!DOCTYPE R SYSTEM \"a]b\" [<!-- ] -->\n<!ENTITY a \"b\">]><R/>", 2},
        {"in UTF-16, past the byte scan", utf16("<!DOCTYPE R [<!ENTITY a \"b\">]>\n<R A=\"&a;\"/>"), -1},
    };
    for (const auto& c : cases) {
        XmlReader reader(c.Bytes);
        while (reader.Read()) {
        }
        EXPECT_TRUE(reader.HasError()) << c.Label;
        EXPECT_THAT(reader.ErrorMessage(), HasSubstr("declares an entity")) << c.Label;
        if (c.Line > 0) {
            EXPECT_EQ(reader.ErrorLine(), c.Line) << c.Label;
        } else {
            EXPECT_GT(reader.ErrorLine(), 0) << c.Label;
        }
    }
}

TEST(XmlReaderTest, AcceptsADocumentTypeWithoutDeclarationsAndEntityTextOutsideIt) {
    // What looks like an entity declaration here stands in a comment, a CDATA section or an
    // escaped attribute value, where it declares nothing.
    std::vector<std::string> documents = {
        "<!DOCTYPE Story>\n<Story/>",
        "<!DOCTYPE Story []>\n<Story/>",
        "<!-- <!ENTITY in a comment> -->\n<Story/>",
        "<Story><![CDATA[<!DOCTYPE x [<!ENTITY a \"b\">]>]]></Story>",
        "<Story A=\"&lt;!ENTITY\"/>",
    };
    for (const auto& document : documents) {
        XmlReader reader(document);
        while (reader.Read()) {
        }
        EXPECT_FALSE(reader.HasError()) << document << ": " << reader.ErrorMessage();
    }
}

TEST(XmlReaderTest, InterleavedReadersKeepTheirOwnErrors) {
    // The literal is split because \x takes in every hex digit that follows, and "e" is one:
    // unsplit, it would be a single escape too large for a char.
    XmlReader broken("<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<R A=\"\xA1" "e\"/>");
    XmlReader sound("<R><S/></R>");
    testing::internal::CaptureStderr();
    // Starts true so that the second reader gets its first Read() even if the broken one fails at
    // once. Each turn then reads from both, until neither has more.
    bool isSoundReading = true;
    while (broken.Read() || isSoundReading) isSoundReading = sound.Read();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(broken.HasError());
    EXPECT_FALSE(sound.HasError()) << sound.ErrorMessage();
}
