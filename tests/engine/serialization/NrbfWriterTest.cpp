/*
 * Builds object graphs in memory, writes them with NrbfWriter and checks the result, mostly by
 * reading the bytes back with NrbfReader. SampleGraph supplies one rich graph for the round trip
 * and for the layout checks, and ExpectSameObject and ExpectSameValue call each other to compare
 * two graphs. The remaining tests cover graphs the writer must refuse with a message, and a
 * reference cycle it must accept.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"

namespace {

using engine::NrbfGraph;
using engine::NrbfMemberType;
using engine::NrbfObject;
using engine::NrbfPrimitiveType;
using engine::NrbfValue;
using P = NrbfPrimitiveType;

// A graph using every kind of value the writer knows: primitives of each type, shared and
// inline strings, nulls, a shared object, value types used twice, and arrays of each record.
NrbfGraph SampleGraph() {
    // The references returned by AddClass, AddString and AddArray are kept and used after more
    // objects are added, so the graph must not move its objects as it grows.
    NrbfGraph graph;
    NrbfObject& root = graph.AddClass("Sample", "SampleLib, Version=1.0.0.0");
    graph.SetRoot(root);
    NrbfObject& shared = graph.AddClass("Shared", "SampleLib, Version=1.0.0.0");
    shared.AddMember("Count", NrbfMemberType::Of(P::Int32), NrbfValue::Int32(9));
    // The third argument marks Point as a value type. It is referenced four times in this graph,
    // and the layout test counts on that number.
    NrbfObject& point = graph.AddClass("Point", "OtherLib", true);
    // The bits of the float 1.5. Primitives are handed over as raw bits.
    point.AddMember("X", NrbfMemberType::Of(P::Single), NrbfValue::Primitive(P::Single, 0x3fc00000));
    // The ö takes two bytes in UTF-8, so the length in bytes, 5, differs from the 4 characters.
    NrbfObject& word = graph.AddString("wörd");

    NrbfObject& numbers = graph.AddArray(NrbfMemberType::Of(P::Int64));
    // The second value, 2^40, does not fit in 32 bits, so a writer that cut the elements short
    // would be noticed.
    numbers.Elements = {NrbfValue::Int64(-1), NrbfValue::Int64(1LL << 40)};
    NrbfObject& words = graph.AddArray(NrbfMemberType::String());
    words.Elements = {NrbfValue::Reference(word), NrbfValue::Null(), NrbfValue::Null(), NrbfValue::Null()};
    // Adds 300 default values after the three nulls, so 303 entries lie between the two uses of
    // the word. That is more than the 255 a one-byte run count can hold.
    words.Elements.resize(words.Elements.size() + 300);
    words.Elements.push_back(NrbfValue::Reference(word));
    NrbfObject& things = graph.AddArray(NrbfMemberType::Object());
    // An Object array mixes a boxed primitive, a null, a shared class object and a value type,
    // which the writer has to tell apart element by element.
    things.Elements = {NrbfValue::Int32(5), NrbfValue::Null(), NrbfValue::Reference(shared), NrbfValue::Reference(point)};
    NrbfObject& points = graph.AddArray(NrbfMemberType::Class("Point", "OtherLib"));
    points.Elements = {NrbfValue::Reference(point), NrbfValue::Reference(point)};

    // The numbers are chosen to need their full width or sign: -70000 does not fit in 16 bits,
    // 4000000000 does not fit in a signed 32-bit number, and ~0 sets all 64 bits. Word and
    // SameWord share one string, Shared and AlsoShared one object. Boxed holds an Int32 in a
    // member declared as Object, so its type has to travel with the value.
    root.AddMember("Flag", NrbfMemberType::Of(P::Boolean), NrbfValue::Boolean(true))
        .AddMember("Octet", NrbfMemberType::Of(P::Byte), NrbfValue::Byte(200))
        .AddMember("Letter", NrbfMemberType::Of(P::Char), NrbfValue::PrimitiveText(P::Char, "€"))
        .AddMember("Money", NrbfMemberType::Of(P::Decimal), NrbfValue::PrimitiveText(P::Decimal, "-12.75"))
        .AddMember("Ratio", NrbfMemberType::Of(P::Double), NrbfValue::Primitive(P::Double, 0x400921fb54442d18ull))
        .AddMember("Small", NrbfMemberType::Of(P::Int16), NrbfValue::Int16(-300))
        .AddMember("Medium", NrbfMemberType::Of(P::Int32), NrbfValue::Int32(-70000))
        .AddMember("Large", NrbfMemberType::Of(P::Int64), NrbfValue::Int64(-(1LL << 50)))
        .AddMember("Tiny", NrbfMemberType::Of(P::SByte), NrbfValue::Primitive(P::SByte, static_cast<uint64_t>(-5)))
        .AddMember("Span", NrbfMemberType::Of(P::TimeSpan), NrbfValue::TimeSpan(-25'000'000))
        .AddMember("When", NrbfMemberType::Of(P::DateTime), NrbfValue::DateTime(0x4000000000001234ull))
        .AddMember("U16", NrbfMemberType::Of(P::UInt16), NrbfValue::Primitive(P::UInt16, 65535))
        .AddMember("U32", NrbfMemberType::Of(P::UInt32), NrbfValue::Primitive(P::UInt32, 4000000000u))
        .AddMember("U64", NrbfMemberType::Of(P::UInt64), NrbfValue::Primitive(P::UInt64, ~0ull))
        .AddMember("Word", NrbfMemberType::String(), NrbfValue::Reference(word))
        .AddMember("SameWord", NrbfMemberType::String(), NrbfValue::Reference(word))
        .AddMember("NoWord", NrbfMemberType::String(), NrbfValue::Null())
        .AddMember("Shared", NrbfMemberType::Class("Shared", "SampleLib, Version=1.0.0.0"), NrbfValue::Reference(shared))
        .AddMember("AlsoShared", NrbfMemberType::Object(), NrbfValue::Reference(shared))
        .AddMember("Where", NrbfMemberType::Class("Point", "OtherLib"), NrbfValue::Reference(point))
        .AddMember("Boxed", NrbfMemberType::Object(), NrbfValue::Int32(77))
        .AddMember("Numbers", NrbfMemberType{engine::NrbfBinaryType::PrimitiveArray, P::Int64, {}, {}}, NrbfValue::Reference(numbers))
        .AddMember("Words", NrbfMemberType{engine::NrbfBinaryType::StringArray, P::None, {}, {}}, NrbfValue::Reference(words))
        .AddMember("Things", NrbfMemberType{engine::NrbfBinaryType::ObjectArray, P::None, {}, {}}, NrbfValue::Reference(things))
        .AddMember("Points", NrbfMemberType::Class("Point[]", "OtherLib"), NrbfValue::Reference(points));
    return graph;
}

// Compares two values and what they link to; `seen` stops the walk at objects already compared.
void ExpectSameValue(const NrbfValue& expected, const NrbfValue& actual, const std::string& path,
                     std::set<const NrbfObject*>& seen);

void ExpectSameObject(const NrbfObject& expected, const NrbfObject& actual, const std::string& path,
                      std::set<const NrbfObject*>& seen) {
    // The object is marked before its members are visited, so a cycle ends here. A shared object
    // is therefore compared only on the first path that reaches it, and whether sharing survives
    // has to be tested separately.
    if (!seen.insert(&expected).second) return;
    // A different kind ends the comparison of this object, since its members and elements would
    // not correspond. Ids are not compared at all, because the writer gives out its own.
    ASSERT_EQ(expected.Kind, actual.Kind) << path;
    EXPECT_EQ(expected.ClassName, actual.ClassName) << path;
    EXPECT_EQ(expected.Library, actual.Library) << path;
    EXPECT_EQ(expected.IsValueType, actual.IsValueType) << path;
    EXPECT_EQ(expected.Text, actual.Text) << path;
    // The counts must match before the loop, which uses the same index on both sides.
    ASSERT_EQ(expected.Members.size(), actual.Members.size()) << path;
    for (size_t i = 0; i < expected.Members.size(); ++i) {
        // The path grows with each step, as in "root.Shared.Count", so a failure deep in the graph
        // shows where it happened.
        const std::string memberPath = path + "." + expected.Members[i].Name();
        EXPECT_EQ(expected.Members[i].Name(), actual.Members[i].Name()) << memberPath;
        EXPECT_EQ(expected.Members[i].Type().Binary, actual.Members[i].Type().Binary) << memberPath;
        EXPECT_EQ(expected.Members[i].Type().ClassName, actual.Members[i].Type().ClassName) << memberPath;
        EXPECT_EQ(expected.Members[i].Type().Library, actual.Members[i].Type().Library) << memberPath;
        ExpectSameValue(expected.Members[i].Value, actual.Members[i].Value, memberPath, seen);
    }
    EXPECT_EQ(expected.ElementType.Binary, actual.ElementType.Binary) << path;
    ASSERT_EQ(expected.Elements.size(), actual.Elements.size()) << path;
    for (size_t i = 0; i < expected.Elements.size(); ++i)
        ExpectSameValue(expected.Elements[i], actual.Elements[i], path + "[" + std::to_string(i) + "]", seen);
}

void ExpectSameValue(const NrbfValue& expected, const NrbfValue& actual, const std::string& path,
                     std::set<const NrbfObject*>& seen) {
    // If the kinds differ, the comparison stops here, before the object on the actual side is
    // dereferenced.
    ASSERT_EQ(expected.GetKind(), actual.GetKind()) << path;
    EXPECT_EQ(expected.PrimitiveType(), actual.PrimitiveType()) << path;
    // Primitives are compared as raw bits, so a Double must come back exactly and not just
    // closely.
    EXPECT_EQ(expected.Bits(), actual.Bits()) << path;
    EXPECT_EQ(expected.Text(), actual.Text()) << path;
    if (expected.Object() != nullptr) ExpectSameObject(*expected.Object(), *actual.Object(), path, seen);
}

TEST(NrbfWriter, WrittenGraphReadsBackTheSame) {
    NrbfGraph graph = SampleGraph();
    engine::NrbfWriteResult written = engine::NrbfWriter::Write(graph);
    ASSERT_TRUE(written.Ok()) << written.Error;
    engine::NrbfReadResult read = engine::NrbfReader::Read(written.Bytes);
    ASSERT_TRUE(read.Graph) << read.Error;
    std::set<const NrbfObject*> seen;
    ExpectSameObject(*graph.Root(), *read.Graph->Root(), "root", seen);

    // Shared objects stay shared; value types are copies.
    const NrbfObject& root = *read.Graph->Root();
    // The walk above does not notice a shared object that was written twice with equal contents,
    // so identity is checked by address.
    EXPECT_EQ(root.FindMember("Shared")->Object(), root.FindMember("AlsoShared")->Object());
    EXPECT_EQ(root.FindMember("Word")->Object(), root.FindMember("SameWord")->Object());
    // Both places refer to the same Point in the graph that was written. After reading they must
    // be separate objects, since a value type is written out at each use.
    EXPECT_NE(root.FindMember("Where")->Object(), root.FindMember("Points")->Object()->Elements[0].Object());
}

TEST(NrbfWriter, LaysTheStreamOutAsBinaryFormatterDoes) {
    NrbfGraph graph = SampleGraph();
    std::vector<uint8_t> bytes = engine::NrbfWriter::Write(graph).Bytes;
    // The checks below read bytes 0 to 18 and the last one; the sample stream is far longer than
    // that.
    ASSERT_GT(bytes.size(), 17u);
    // Header: root 1, header id -1, version 1.0; the first library gets id 2 and comes first.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 17),
              (std::vector<uint8_t>{0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0}));
    // Byte 17 is the first after the header and holds the record type of a library, 12. The byte
    // after it is the low byte of the library id, and the stream closes with the message end
    // record, 11.
    EXPECT_EQ(bytes[17], 12);
    EXPECT_EQ(bytes[18], 2);
    EXPECT_EQ(bytes.back(), 11);

    // Later instances of a class refer to the first one's metadata; value types have negative ids.
    engine::NrbfReadResult read = engine::NrbfReader::Read(bytes);
    ASSERT_TRUE(read.Graph) << read.Error;
    int valueTypes = 0;
    for (const auto& object : read.Graph->Objects()) {
        if (object->ClassName != "Point") continue;
        ++valueTypes;
        // The id must be negative for each of the copies, not only for the first.
        EXPECT_LT(object->Id, 0);
    }
    // One Point from Where, one from Things and two from Points: each use of the single object in
    // the graph became a record of its own.
    EXPECT_EQ(valueTypes, 4);
    // Point's member list ("X") is written once, by the first record.
    const std::string memberName = "\x01X";
    auto described = std::search(bytes.begin(), bytes.end(), memberName.begin(), memberName.end());
    ASSERT_NE(described, bytes.end());
    // The search resumes one byte past the first match. Finding nothing shows that the later
    // Points refer to the first record's metadata instead of repeating the member list.
    EXPECT_EQ(std::search(described + 1, bytes.end(), memberName.begin(), memberName.end()), bytes.end());
}

TEST(NrbfWriter, RefusesGraphsTheStreamCannotHold) {
    // Build fills an empty graph with one thing the writer has to refuse, and Message is a part of
    // the reason it must give.
    struct Case {
        const char* Name;
        std::function<void(NrbfGraph&)> Build;
        const char* Message;
    };
    const std::vector<Case> cases = {
        {"no root", [](NrbfGraph&) {}, "no root"},
        {"wrong primitive",
         [](NrbfGraph& graph) {
             NrbfObject& root = graph.AddClass("C");
             // The member is declared Int32 but holds an Int64. The number 1 would fit either way,
             // so the refusal has to come from the types and not from the value.
             root.AddMember("N", NrbfMemberType::Of(P::Int32), NrbfValue::Int64(1));
             graph.SetRoot(root);
         },
         "declared primitive type"},
        {"value type holding itself",
         [](NrbfGraph& graph) {
             NrbfObject& root = graph.AddClass("C");
             NrbfObject& loop = graph.AddClass("V", {}, true);
             // A value type is written in full wherever it is used, so one that contains itself
             // would never end. A cycle through ordinary class objects is fine, as the last test
             // shows.
             loop.AddMember("Self", NrbfMemberType::Object(), NrbfValue::Reference(loop));
             root.AddMember("V", NrbfMemberType::Object(), NrbfValue::Reference(loop));
             graph.SetRoot(root);
         },
         "contains itself"},
        {"value types doubling at every level",
         [](NrbfGraph& graph) {
             // Each new level refers twice to the level below. The graph holds only 41 value
             // types, but writing each use in full would produce 2^40 leaves, about a trillion, so
             // the writer has to give up early. There is no cycle here, which means the check for
             // self-containment does not catch it.
             NrbfObject* next = &graph.AddClass("Leaf", {}, true);
             for (int level = 0; level < 40; ++level) {
                 NrbfObject& pair = graph.AddClass("Pair" + std::to_string(level), {}, true);
                 pair.AddMember("Left", NrbfMemberType::Object(), NrbfValue::Reference(*next));
                 pair.AddMember("Right", NrbfMemberType::Object(), NrbfValue::Reference(*next));
                 next = &pair;
             }
             NrbfObject& root = graph.AddClass("C");
             root.AddMember("Tree", NrbfMemberType::Object(), NrbfValue::Reference(*next));
             graph.SetRoot(root);
         },
         "too often"},
        {"two dimensions",
         [](NrbfGraph& graph) {
             NrbfObject& grid = graph.AddArray(NrbfMemberType::Of(P::Int32));
             // Two lengths of 1 match the single element, so the number of dimensions is the only
             // thing wrong with this array.
             grid.Lengths = {1, 1};
             grid.Elements = {NrbfValue::Int32(1)};
             graph.SetRoot(grid);
         },
         "single-dimension"},
    };
    for (const Case& test : cases) {
        // Each case gets its own graph, so nothing built for one is left over for the next.
        NrbfGraph graph;
        test.Build(graph);
        engine::NrbfWriteResult written = engine::NrbfWriter::Write(graph);
        EXPECT_FALSE(written.Ok()) << test.Name;
        EXPECT_THAT(written.Error, testing::HasSubstr(test.Message)) << test.Name;
    }
}

TEST(NrbfWriter, ReferenceCyclesBetweenObjectsAreWrittenOnce) {
    NrbfGraph graph;
    NrbfObject& first = graph.AddClass("Node");
    NrbfObject& second = graph.AddClass("Node");
    // The two nodes refer to each other. As they are not value types, the way back can be written
    // as a reference to an id.
    first.AddMember("Next", NrbfMemberType::Object(), NrbfValue::Reference(second));
    second.AddMember("Next", NrbfMemberType::Object(), NrbfValue::Reference(first));
    graph.SetRoot(first);
    engine::NrbfWriteResult written = engine::NrbfWriter::Write(graph);
    ASSERT_TRUE(written.Ok()) << written.Error;
    engine::NrbfReadResult read = engine::NrbfReader::Read(written.Bytes);
    ASSERT_TRUE(read.Graph) << read.Error;
    const NrbfObject* root = read.Graph->Root();
    // Two steps along Next must arrive at the root object itself, compared by address.
    EXPECT_EQ(root->Members[0].Value.Object()->Members[0].Value.Object(), root);
    // Exactly two objects come back, so neither node was written a second time on the way round
    // the cycle.
    EXPECT_EQ(read.Graph->Objects().size(), 2u);
}

} // namespace
