/*
 * Checks NrbfReader against byte streams put together by NrbfStreamBuilder. The first tests read
 * well-formed streams through ReadGood and compare the resulting graph: classes, references,
 * arrays and primitive widths. BadStreams then supplies malformed input, each with a piece of the
 * error text it must cause, and the last test reads the same bytes under limits that just allow or
 * just refuse them. Where a message includes a byte position, it depends on the exact bytes
 * written before it, so changing the builder's Header or BoxWith shifts those numbers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NrbfStreamBuilder.h"
#include "engine/serialization/NrbfReader.h"

namespace {

using engine::NrbfObject;
using engine::NrbfPrimitiveType;
using engine::NrbfReader;
using engine::NrbfRecordType;
using nrbftest::NrbfStreamBuilder;
using R = NrbfRecordType;

// These codes are written as raw bytes, in the type list that follows a class with member types
// and as the element type of a BinaryArray. The primitive code needs one more byte after it that
// says which primitive.
constexpr uint8_t PrimitiveBinaryType = 0;
constexpr uint8_t StringBinaryType = 1;
constexpr uint8_t ObjectBinaryType = 2;
constexpr uint8_t Int32Code = static_cast<uint8_t>(NrbfPrimitiveType::Int32);

// Reads a stream that is expected to be good. A failure is recorded with the reader's message and
// an empty graph comes back, so callers assert that Root() is not null before they follow it.
engine::NrbfGraph ReadGood(const std::vector<uint8_t>& bytes) {
    engine::NrbfReadResult result = NrbfReader::Read(bytes);
    EXPECT_TRUE(result.Graph) << result.Error;
    return result.Graph ? std::move(*result.Graph) : engine::NrbfGraph();
}

// A class "Box" without member types, in library 2, whose only member `Value` is given by `value`.
template <typename AddValue>
std::vector<uint8_t> BoxWith(AddValue addValue) {
    // Box has id 1, the builder's default root id, so it becomes the root. The bytes before the
    // value are fixed: 17 for the header, 9 for the library, 19 for the class info and 4 for the
    // library id, which puts the value at byte 49. The position checks in BadStreams count on
    // this.
    NrbfStreamBuilder stream;
    stream.Header().Library(2, "Lib").ClassInfo(R::ClassWithMembers, 1, "Box", {"Value"}).I32(2);
    addValue(stream);
    return stream.End().Bytes;
}

TEST(NrbfReader, ReadsClassesWithoutMemberTypesAndBoxedPrimitives) {
    NrbfStreamBuilder stream;
    // A ClassWithMembers record carries no member types, so each primitive member comes wrapped in
    // a MemberPrimitiveTyped record that names its type. The number after the class info is the
    // library id. The Decimal travels as text and the Char as its UTF-8 bytes.
    stream.Header()
        .Library(2, "Lib")
        .ClassInfo(R::ClassWithMembers, 1, "Pair", {"Number", "Letter", "Amount", "Inner"})
        .I32(2)
        .Record(R::MemberPrimitiveTyped).U8(Int32Code).I32(-42)
        .Record(R::MemberPrimitiveTyped).U8(static_cast<uint8_t>(NrbfPrimitiveType::Char)).Raw({0xd0, 0x96}) // Ж
        .Record(R::MemberPrimitiveTyped).U8(static_cast<uint8_t>(NrbfPrimitiveType::Decimal)).Str("12.50")
        .Library(3, "Other") // a library may come just before the record that uses it
        .ClassInfo(R::SystemClassWithMembers, 4, "System.Empty", {})
        .End();
    engine::NrbfGraph graph = ReadGood(stream.Bytes);
    ASSERT_NE(graph.Root(), nullptr);
    const NrbfObject& root = *graph.Root();
    EXPECT_EQ(root.ClassName, "Pair");
    EXPECT_EQ(root.Library, "Lib");
    ASSERT_EQ(root.Members.size(), 4u);
    EXPECT_TRUE(root.Members[0].Value.IsPrimitive(NrbfPrimitiveType::Int32));
    EXPECT_EQ(root.Members[0].Value.Signed(), -42);
    EXPECT_EQ(root.Members[1].Value.Text(), "Ж");
    // Kept as text, so the trailing zero survives.
    EXPECT_EQ(root.Members[2].Value.Text(), "12.50");
    ASSERT_NE(root.Members[3].Value.Object(), nullptr);
    EXPECT_EQ(root.Members[3].Value.Object()->ClassName, "System.Empty");
    // A system class record has no library id, so the library name stays empty.
    EXPECT_TRUE(root.Members[3].Value.Object()->Library.empty());
}

TEST(NrbfReader, ResolvesForwardReferencesAndKeepsCyclesAsLinks) {
    NrbfStreamBuilder stream;
    // Next refers to object 3 before it has been read. Object 3 is a ClassWithId that gives id 1
    // as its metadata, so it takes its member names and types from the root. String 5 is defined
    // in place as the first Name and only referenced by the second.
    stream.Header()
        .ClassInfo(R::SystemClassWithMembersAndTypes, 1, "Node", {"Next", "Self", "Name"})
        .Raw({ObjectBinaryType, ObjectBinaryType, StringBinaryType})
        .Reference(3)
        .Reference(1)
        .String(5, "first")
        .Record(R::ClassWithId).I32(3).I32(1)
        .Reference(1).Reference(3).Reference(5).End();
    engine::NrbfGraph graph = ReadGood(stream.Bytes);
    ASSERT_NE(graph.Root(), nullptr);
    const NrbfObject& root = *graph.Root();
    const NrbfObject* next = root.Members[0].Value.Object();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->ClassName, "Node");
    // Compares addresses, not contents: the link back must be the root object itself and not a
    // copy of it.
    EXPECT_EQ(next->Members[0].Value.Object(), &root);
    EXPECT_EQ(next->Members[1].Value.Object(), next);
    EXPECT_EQ(root.Members[1].Value.Object(), &root);
    ASSERT_NE(next->Members[2].Value.String(), nullptr);
    EXPECT_EQ(*next->Members[2].Value.String(), "first");
}

TEST(NrbfReader, ReadsEveryArrayRecord) {
    NrbfStreamBuilder stream;
    // The root only refers to ids 2 to 5, and the arrays follow as records of their own. After the
    // four type codes come two Int32 codes, one for each PrimitiveArray member, in member order.
    // In Things, 299 nulls do not fit the one-byte count of ObjectNullMultiple256, so the
    // four-byte record is used.
    stream.Header()
        .ClassInfo(R::SystemClassWithMembersAndTypes, 1, "Arrays", {"Numbers", "Words", "Things", "Grid"})
        .Raw({7, 6, 5, 7, Int32Code, Int32Code}) // PrimitiveArray, StringArray, ObjectArray, PrimitiveArray
        .Reference(2).Reference(3).Reference(4).Reference(5)
        .Record(R::ArraySinglePrimitive).I32(2).I32(3).U8(Int32Code).I32(1).I32(-2).I32(3)
        .Record(R::ArraySingleString).I32(3).I32(6).String(6, "a").Record(R::ObjectNullMultiple256).U8(3).Reference(6).Null()
        .Record(R::ArraySingleObject).I32(4).I32(300).Record(R::ObjectNullMultiple).I32(299)
        .Record(R::MemberPrimitiveTyped).U8(static_cast<uint8_t>(NrbfPrimitiveType::Double)).Int(0x3ff8000000000000ull, 8)
        .Record(R::BinaryArray).I32(5).U8(2).I32(2).I32(2).I32(2).U8(PrimitiveBinaryType).U8(Int32Code)
        .I32(11).I32(12).I32(21).I32(22)
        .End();
    engine::NrbfGraph graph = ReadGood(stream.Bytes);
    ASSERT_NE(graph.Root(), nullptr);
    const NrbfObject& root = *graph.Root();
    const NrbfObject& numbers = *root.Members[0].Value.Object();
    ASSERT_EQ(numbers.Elements.size(), 3u);
    EXPECT_EQ(numbers.Elements[1].Signed(), -2);
    const NrbfObject& words = *root.Members[1].Value.Object();
    // One string, a run of three nulls, a reference and a single null make six elements, so the
    // run must advance the index by three.
    ASSERT_EQ(words.Elements.size(), 6u);
    EXPECT_EQ(*words.Elements[0].String(), "a");
    EXPECT_TRUE(words.Elements[1].IsNull() && words.Elements[3].IsNull());
    // The reference gives the same string object as element 0, not an equal one.
    EXPECT_EQ(words.Elements[4].Object(), words.Elements[0].Object());
    EXPECT_TRUE(words.Elements[5].IsNull());
    const NrbfObject& things = *root.Members[2].Value.Object();
    ASSERT_EQ(things.Elements.size(), 300u);
    // The null run covers indexes 0 to 298, which leaves the last slot for the boxed Double.
    EXPECT_TRUE(things.Elements[298].IsNull());
    // These are the bits of the double 1.5, compared as bits so that no rounding enters.
    EXPECT_EQ(things.Elements[299].Bits(), 0x3ff8000000000000ull);
    const NrbfObject& grid = *root.Members[3].Value.Object();
    EXPECT_EQ(grid.Lengths, (std::vector<int32_t>{2, 2}));
    ASSERT_EQ(grid.Elements.size(), 4u);
    // Elements are flat with the last dimension running fastest: row 1, column 0 of a 2 by 2 grid
    // is index 1 * 2 + 0 = 2, which holds 21.
    EXPECT_EQ(grid.Elements[2].Signed(), 21);
}

TEST(NrbfReader, ReadsPrimitiveMembersOfEveryWidth) {
    NrbfStreamBuilder stream;
    // The values sit at the edges of their types, to show whether the sign is extended. The byte
    // 0xfe as SByte is -2 and 0x8000 as Int16 is -32768, while 0xffff as UInt16 must stay 65535.
    stream.Header()
        .ClassInfo(R::SystemClassWithMembersAndTypes, 1, "Widths", {"a", "b", "c", "d", "e", "f"})
        .Raw({0, 0, 0, 0, 0, 0, 10, 7, 14, 15, 13, 1}) // SByte, Int16, UInt16, UInt32, DateTime, Boolean
        .U8(0xfe).Int(0x8000, 2).Int(0xffff, 2).Int(0xffffffff, 4).Int(0x8000000000000001ull, 8).U8(5)
        .End();
    engine::NrbfGraph graph = ReadGood(stream.Bytes);
    ASSERT_NE(graph.Root(), nullptr);
    const NrbfObject& root = *graph.Root();
    EXPECT_EQ(root.Members[0].Value.Signed(), -2);
    EXPECT_EQ(root.Members[1].Value.Signed(), -32768);
    EXPECT_EQ(root.Members[2].Value.Bits(), 0xffffu);
    EXPECT_EQ(root.Members[3].Value.Bits(), 0xffffffffu);
    // The top bit of the DateTime must survive, so all 64 bits are compared.
    EXPECT_EQ(root.Members[4].Value.Bits(), 0x8000000000000001ull);
    // The stream holds 5 for the Boolean; the reader turns a nonzero byte into 1.
    EXPECT_EQ(root.Members[5].Value.Bits(), 1u);
}

// One malformed stream, with a label for failure output and a part of the error message it must
// produce.
struct BadStream {
    const char* Name;
    std::vector<uint8_t> Bytes;
    const char* Message;
};

// Builds the malformed streams. Most are written out in the list; the two that need a loop are
// appended after it.
std::vector<BadStream> BadStreams() {
    // Starts a new builder for each case, so no bytes carry over from one to the next.
    auto stream = [] { return NrbfStreamBuilder(); };
    // Positions count from 0. After the 17-byte header, an array's record type, id and length end
    // at byte 26; inside a Box they run from 49 to 58. Length errors give the position just past
    // the number, while the bad element gives its own byte: one null at 58, then the 99 at 59. The
    // string prefix ff ff ff ff 07 decodes to 2147483647, the largest allowed in five bytes. Three
    // dimensions of that size multiply to about 2^93, more than 64 bits hold, so the product must
    // not wrap.
    std::vector<BadStream> cases = {
        {"empty", {}, "empty"},
        {"garbage", {0x47, 0x41, 0x52, 0x42, 0x41, 0x47, 0x45}, "does not start with a serialization header"},
        {"header only", stream().Header().Bytes, "ends early"},
        {"another version", stream().Record(R::SerializedStreamHeader).I32(1).I32(-1).I32(2).I32(0).End().Bytes,
         "version 2.0"},
        {"no root", stream().Header(7).End().Bytes, "root object 7"},
        {"remoting call", stream().Header().U8(21).End().Bytes, "record type 21"},
        {"unknown record", stream().Header().U8(99).Bytes, "record type 99"},
        {"object id 0", stream().Header().String(0, "x").End().Bytes, "object id 0"},
        {"duplicate object id", stream().Header().String(1, "x").String(1, "y").End().Bytes, "used twice"},
        {"duplicate library id", stream().Header().Library(2, "A").Library(2, "B").End().Bytes, "used twice"},
        {"unknown library", stream().Header().ClassInfo(R::ClassWithMembers, 1, "C", {}).I32(9).End().Bytes,
         "unknown library id 9"},
        {"unknown metadata", stream().Header().Record(R::ClassWithId).I32(1).I32(5).End().Bytes, "unknown metadata 5"},
        {"dangling reference", BoxWith([](NrbfStreamBuilder& s) { s.Reference(8); }), "object 8"},
        {"null run as a member", BoxWith([](NrbfStreamBuilder& s) { s.Record(R::ObjectNullMultiple256).U8(2); }),
         "run of nulls outside an array"},
        {"header as a member", BoxWith([](NrbfStreamBuilder& s) { s.Header(); }), "record type 0"},
        {"bad primitive type", BoxWith([](NrbfStreamBuilder& s) { s.Record(R::MemberPrimitiveTyped).U8(4); }),
         "unknown primitive type 4"},
        {"bad UTF-8 char", BoxWith([](NrbfStreamBuilder& s) { s.Record(R::MemberPrimitiveTyped).U8(3).U8(0xff); }),
         "bad UTF-8"},
        {"huge member count", stream().Header().Record(R::SystemClassWithMembers).I32(1).Str("C").I32(0x7fffffff).Bytes,
         "member count larger than the stream"},
        {"negative member count", stream().Header().Record(R::SystemClassWithMembers).I32(1).Str("C").I32(-1).Bytes,
         "negative member count"},
        {"huge string", stream().Header().Record(R::BinaryObjectString).I32(1).Raw({0xff, 0xff, 0xff, 0xff, 0x07}).Bytes,
         "ends early"},
        {"string length of six bytes",
         stream().Header().Record(R::BinaryObjectString).I32(1).Raw({0xff, 0xff, 0xff, 0xff, 0xff, 0x01}).Bytes,
         "string length"},
        {"huge object array", stream().Header().Record(R::ArraySingleObject).I32(1).I32(0x7fffffff).End().Bytes,
         "array of 2147483647 elements is larger than the stream (at byte 26, in array 1, length)"},
        {"huge array length in a member",
         BoxWith([](NrbfStreamBuilder& s) { s.Record(R::ArraySingleString).I32(3).I32(0x70000000); }),
         "array of 1879048192 elements is larger than the stream (at byte 58, in object 1 Box, member Value, array 3, length)"},
        {"negative array length in a member",
         BoxWith([](NrbfStreamBuilder& s) { s.Record(R::ArraySingleString).I32(3).I32(-5); }),
         "negative array length (at byte 58, in object 1 Box, member Value, array 3, length)"},
        {"bad element of an array in a member",
         BoxWith([](NrbfStreamBuilder& s) { s.Record(R::ArraySingleObject).I32(3).I32(2).Null().U8(99); }),
         "record type 99 for a value (at byte 59, in object 1 Box, member Value, array 3, element 1)"},
        {"huge primitive array",
         stream().Header().Record(R::ArraySinglePrimitive).I32(1).I32(1000).U8(Int32Code).I32(0).End().Bytes,
         "larger than the stream"},
        {"array dimensions overflow",
         stream().Header().Record(R::BinaryArray).I32(1).U8(2).I32(3).I32(0x7fffffff).I32(0x7fffffff).I32(0x7fffffff)
             .U8(ObjectBinaryType).End().Bytes,
         "larger than the stream"},
        {"array rank 0", stream().Header().Record(R::BinaryArray).I32(1).U8(0).I32(0).U8(ObjectBinaryType).End().Bytes,
         "rank 0"},
        {"null run past the array",
         stream().Header().Record(R::ArraySingleObject).I32(1).I32(2).Record(R::ObjectNullMultiple256).U8(3).End().Bytes,
         "passes the end of the array"},
        {"empty null run",
         stream().Header().Record(R::ArraySingleObject).I32(1).I32(2).Record(R::ObjectNullMultiple).I32(0).End().Bytes,
         "empty run of nulls"},
        {"no message end", stream().Header().String(1, "x").Bytes, "ends early"},
    };
    // Arrays nested inside arrays, each a long run of nulls: small to write, huge to expand.
    NrbfStreamBuilder nested;
    // The outer array has 40 slots, each filled by an inner array of 4000 nulls. An inner array
    // takes 14 bytes, so fewer than 600 bytes would expand to 160000 elements. The check has to
    // look at the total across arrays and not only at one length.
    nested.Header().Record(R::ArraySingleObject).I32(1).I32(40);
    for (int i = 0; i < 40; ++i)
        nested.Record(R::ArraySingleObject).I32(2 + i).I32(4000).Record(R::ObjectNullMultiple).I32(4000);
    cases.push_back({"nested null runs beyond the stream", nested.End().Bytes, "larger than the stream"});
    // Nesting deeper than the reader allows.
    NrbfStreamBuilder deep;
    deep.Header();
    // Each array has one element, which is the next array, so the loop goes exactly one level past
    // MaxDepth. The null after it fills the innermost slot, which leaves depth as the only thing
    // wrong.
    for (int i = 0; i < NrbfReader::MaxDepth + 1; ++i) deep.Record(R::ArraySingleObject).I32(1 + i).I32(1);
    deep.Null();
    cases.push_back({"deep nesting", deep.End().Bytes, "nested too deeply"});
    return cases;
}

TEST(NrbfReader, RejectsBadStreamsWithAReason) {
    for (const BadStream& bad : BadStreams()) {
        engine::NrbfReadResult result = NrbfReader::Read(bad.Bytes);
        // A bad stream must give no graph at all, not a partly read one.
        EXPECT_FALSE(result.Graph) << bad.Name;
        // Matches only a part of the message, so the wording around it can change without touching
        // the cases.
        EXPECT_THAT(result.Error, testing::HasSubstr(bad.Message)) << bad.Name;
    }
}

// A caller's limits refuse what is larger before anything of its size is allocated; at the
// limit the stream reads.
TEST(NrbfReader, RefusesWhatPassesTheCallersLimits) {
    // Pairs a stream with the limits it is read under, so the same bytes can be used on both sides
    // of a limit.
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        engine::NrbfLimits Limits;
        const char* Message; // empty: the stream reads
    };
    auto stream = [] { return NrbfStreamBuilder(); };
    // The text is 100 bytes long, so its length prefix is one byte and the size is known at byte
    // 23: 17 for the header, 1 for the record type, 4 for the id and 1 for the prefix.
    const std::vector<uint8_t> text = stream().Header().String(1, std::string(100, 'x')).End().Bytes;
    // 300 nulls in a stream of 32 bytes: a single null run may hold more elements than the stream
    // has bytes, and the limits below still apply to it.
    const std::vector<uint8_t> array =
        stream().Header().Record(R::ArraySingleObject).I32(1).I32(300).Record(R::ObjectNullMultiple).I32(300).End().Bytes;
    // Two boxes with two members each make four values. The second box is a ClassWithId, whose
    // member count comes from the first one's metadata and not from its own record, so the limit
    // has to be checked on that path too.
    const std::vector<uint8_t> boxes = stream()
                                           .Header()
                                           .Library(2, "Lib")
                                           .ClassInfo(R::ClassWithMembers, 1, "Box", {"A", "B"})
                                           .I32(2)
                                           .Null()
                                           .Reference(3)
                                           .Record(R::ClassWithId)
                                           .I32(3)
                                           .I32(1)
                                           .Null()
                                           .Null()
                                           .End()
                                           .Bytes;
    // Each case sets one limit and leaves the others at their defaults. With MaxValues at 3, the
    // first box uses two and the second asks for two more, which would make four. The array is
    // refused with its whole length of 300, before its null run is read.
    std::vector<Case> cases = {
        {"a string at the limit", text, {.MaxStringBytes = 100}, ""},
        {"a string past the limit", text, {.MaxStringBytes = 99},
         "string of 100 bytes is longer than the 99 allowed (at byte 23, in string 1)"},
        {"an array at the limit", array, {.MaxArrayElements = 300}, ""},
        {"an array past the limit", array, {.MaxArrayElements = 299},
         "array of 300 elements is longer than the 299 allowed (at byte 26, in array 1, length)"},
        {"values at the limit", boxes, {.MaxValues = 4}, ""},
        {"values past the limit in a ClassWithId", boxes, {.MaxValues = 3},
         "more than the 3 values allowed (2 more members)"},
        {"values past the limit in an array", array, {.MaxValues = 299}, "more than the 299 values allowed (300 more elements)"},
    };
    for (const Case& c : cases) {
        engine::NrbfReadResult result = NrbfReader::Read(c.Bytes, c.Limits);
        if (*c.Message == '\0') {
            EXPECT_TRUE(result.Graph) << c.Name << ": " << result.Error;
            // A stream at its limit has passed once it reads, so the checks for a refusal below do
            // not apply.
            continue;
        }
        EXPECT_FALSE(result.Graph) << c.Name;
        EXPECT_THAT(result.Error, testing::HasSubstr(c.Message)) << c.Name;
    }
}

} // namespace
