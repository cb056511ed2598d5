/*
 * Checks the translation between PlayerData and the bytes of a .NET BinaryFormatter stream, in
 * both directions. The tests start either from DotNetSaveFile, a byte-for-byte .NET layout, or
 * from SamplePlayer. Tests of odd input turn the sample into an object graph with ToGraph, change
 * one thing in it, write it with NrbfWriter and decode the result, so the change passes through
 * real bytes. A decode gives either a record or an error text, and the tests look at both. The
 * remaining tests cover size bounds, truncated and damaged bytes, and the limits of the clock.
 */
#include <limits>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"
#include "game/progress/PlayerDataCodec.h"

namespace {

using engine::Guid;
using engine::NrbfGraph;
using engine::NrbfObject;
using engine::NrbfValue;
using game::PlayerData;
using game::PlayerDataCodec;

// Meant for literals known to be well formed: the parse result is dereferenced unchecked.
Guid G(const char* text) { return *Guid::Parse(text); }

// A save file as .NET's BinaryFormatter writes it: the GUID list's array keeps its capacity of
// four for two entries, the spare slots hold empty GUIDs, beginTime carries the Local kind.
const std::vector<uint8_t> DotNetSaveFile = {
    // SerializedStreamHeader: root 1, header -1, version 1.0
    0x00, 0x01, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00,
    // BinaryLibrary 2
    0x0c, 0x02, 0x00, 0x00, 0x00, 0x46, 0x41, 0x73, 0x73, 0x65, 0x6d, 0x62, 0x6c, 0x79, 0x2d, 0x43,
    0x53, 0x68, 0x61, 0x72, 0x70, 0x2c, 0x20, 0x56, 0x65, 0x72, 0x73, 0x69, 0x6f, 0x6e, 0x3d, 0x30,
    0x2e, 0x30, 0x2e, 0x30, 0x2e, 0x30, 0x2c, 0x20, 0x43, 0x75, 0x6c, 0x74, 0x75, 0x72, 0x65, 0x3d,
    0x6e, 0x65, 0x75, 0x74, 0x72, 0x61, 0x6c, 0x2c, 0x20, 0x50, 0x75, 0x62, 0x6c, 0x69, 0x63, 0x4b,
    0x65, 0x79, 0x54, 0x6f, 0x6b, 0x65, 0x6e, 0x3d, 0x6e, 0x75, 0x6c, 0x6c,
    // ClassWithMembersAndTypes 1 PlayerData, 11 members, library 2
    0x05, 0x01, 0x00, 0x00, 0x00, 0x0a, 0x50, 0x6c, 0x61, 0x79, 0x65, 0x72, 0x44, 0x61, 0x74, 0x61,
    0x0b, 0x00, 0x00, 0x00, 0x09, 0x49, 0x73, 0x52, 0x65, 0x61, 0x54, 0x69, 0x6d, 0x65, 0x09, 0x62,
    0x65, 0x67, 0x69, 0x6e, 0x54, 0x69, 0x6d, 0x65, 0x0c, 0x43, 0x75, 0x72, 0x72, 0x65, 0x6e, 0x74,
    0x49, 0x6e, 0x64, 0x65, 0x78, 0x09, 0x54, 0x69, 0x6d, 0x65, 0x44, 0x65, 0x6c, 0x74, 0x61, 0x06,
    0x49, 0x73, 0x57, 0x61, 0x69, 0x74, 0x07, 0x48, 0x69, 0x73, 0x74, 0x6f, 0x72, 0x79, 0x0e, 0x49,
    0x73, 0x4d, 0x75, 0x73, 0x69, 0x63, 0x45, 0x6e, 0x61, 0x62, 0x6c, 0x65, 0x64, 0x0e, 0x49, 0x73,
    0x53, 0x6f, 0x75, 0x6e, 0x64, 0x45, 0x6e, 0x61, 0x62, 0x6c, 0x65, 0x64, 0x0c, 0x53, 0x63, 0x72,
    0x6f, 0x6c, 0x6c, 0x54, 0x6f, 0x49, 0x74, 0x65, 0x6d, 0x08, 0x4c, 0x61, 0x6e, 0x67, 0x75, 0x61,
    0x67, 0x65, 0x10, 0x42, 0x6c, 0x6f, 0x63, 0x6b, 0x41, 0x66, 0x74, 0x65, 0x72, 0x52, 0x65, 0x76,
    0x69, 0x65, 0x77, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x03, 0x01, 0x0d,
    0x08, 0x0c, 0x01, 0x7d, 0x53, 0x79, 0x73, 0x74, 0x65, 0x6d, 0x2e, 0x43, 0x6f, 0x6c, 0x6c, 0x65,
    0x63, 0x74, 0x69, 0x6f, 0x6e, 0x73, 0x2e, 0x47, 0x65, 0x6e, 0x65, 0x72, 0x69, 0x63, 0x2e, 0x4c,
    0x69, 0x73, 0x74, 0x60, 0x31, 0x5b, 0x5b, 0x53, 0x79, 0x73, 0x74, 0x65, 0x6d, 0x2e, 0x47, 0x75,
    0x69, 0x64, 0x2c, 0x20, 0x6d, 0x73, 0x63, 0x6f, 0x72, 0x6c, 0x69, 0x62, 0x2c, 0x20, 0x56, 0x65,
    0x72, 0x73, 0x69, 0x6f, 0x6e, 0x3d, 0x34, 0x2e, 0x30, 0x2e, 0x30, 0x2e, 0x30, 0x2c, 0x20, 0x43,
    0x75, 0x6c, 0x74, 0x75, 0x72, 0x65, 0x3d, 0x6e, 0x65, 0x75, 0x74, 0x72, 0x61, 0x6c, 0x2c, 0x20,
    0x50, 0x75, 0x62, 0x6c, 0x69, 0x63, 0x4b, 0x65, 0x79, 0x54, 0x6f, 0x6b, 0x65, 0x6e, 0x3d, 0x62,
    0x37, 0x37, 0x61, 0x35, 0x63, 0x35, 0x36, 0x31, 0x39, 0x33, 0x34, 0x65, 0x30, 0x38, 0x39, 0x5d,
    0x5d, 0x01, 0x01, 0x08, 0x0b, 0x53, 0x79, 0x73, 0x74, 0x65, 0x6d, 0x2e, 0x47, 0x75, 0x69, 0x64,
    0x02, 0x00, 0x00, 0x00,
    //   IsReaTime false, beginTime (Local kind), CurrentIndex 3, TimeDelta 2.5 s, IsWait true
    0x00, 0x00, 0x80, 0xec, 0x01, 0x20, 0x14, 0xd7, 0x88, 0x03, 0x00, 0x00, 0x00, 0x40, 0x78, 0x7d,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x01,
    //   History: MemberReference 3
    0x09, 0x03, 0x00, 0x00, 0x00,
    //   IsMusicEnabled false, IsSoundEnabled true, ScrollToItem 7
    0x00, 0x01, 0x07, 0x00, 0x00, 0x00,
    //   Language: BinaryObjectString 4 "Russian"
    0x06, 0x04, 0x00, 0x00, 0x00, 0x07, 0x52, 0x75, 0x73, 0x73, 0x69, 0x61, 0x6e,
    //   BlockAfterReview: SystemClassWithMembersAndTypes -5 System.Guid
    0x04, 0xfb, 0xff, 0xff, 0xff, 0x0b, 0x53, 0x79, 0x73, 0x74, 0x65, 0x6d, 0x2e, 0x47, 0x75, 0x69,
    0x64, 0x0b, 0x00, 0x00, 0x00, 0x02, 0x5f, 0x61, 0x02, 0x5f, 0x62, 0x02, 0x5f, 0x63, 0x02, 0x5f,
    0x64, 0x02, 0x5f, 0x65, 0x02, 0x5f, 0x66, 0x02, 0x5f, 0x67, 0x02, 0x5f, 0x68, 0x02, 0x5f, 0x69,
    0x02, 0x5f, 0x6a, 0x02, 0x5f, 0x6b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x08, 0x07, 0x07, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02, 0x02,
    //     its fields
    0x80, 0x41, 0x6a, 0xc5, 0xaa, 0x65, 0xec, 0x42, 0xa9, 0x45, 0x5f, 0xd2, 0x1d, 0xec, 0x05, 0x38,
    // SystemClassWithMembersAndTypes 3 List<Guid>: _items System.Guid[], _size, _version
    0x04, 0x03, 0x00, 0x00, 0x00, 0x7d, 0x53, 0x79, 0x73, 0x74, 0x65, 0x6d, 0x2e, 0x43, 0x6f, 0x6c,
    0x6c, 0x65, 0x63, 0x74, 0x69, 0x6f, 0x6e, 0x73, 0x2e, 0x47, 0x65, 0x6e, 0x65, 0x72, 0x69, 0x63,
    0x2e, 0x4c, 0x69, 0x73, 0x74, 0x60, 0x31, 0x5b, 0x5b, 0x53, 0x79, 0x73, 0x74, 0x65, 0x6d, 0x2e,
    0x47, 0x75, 0x69, 0x64, 0x2c, 0x20, 0x6d, 0x73, 0x63, 0x6f, 0x72, 0x6c, 0x69, 0x62, 0x2c, 0x20,
    0x56, 0x65, 0x72, 0x73, 0x69, 0x6f, 0x6e, 0x3d, 0x34, 0x2e, 0x30, 0x2e, 0x30, 0x2e, 0x30, 0x2c,
    0x20, 0x43, 0x75, 0x6c, 0x74, 0x75, 0x72, 0x65, 0x3d, 0x6e, 0x65, 0x75, 0x74, 0x72, 0x61, 0x6c,
    0x2c, 0x20, 0x50, 0x75, 0x62, 0x6c, 0x69, 0x63, 0x4b, 0x65, 0x79, 0x54, 0x6f, 0x6b, 0x65, 0x6e,
    0x3d, 0x62, 0x37, 0x37, 0x61, 0x35, 0x63, 0x35, 0x36, 0x31, 0x39, 0x33, 0x34, 0x65, 0x30, 0x38,
    0x39, 0x5d, 0x5d, 0x03, 0x00, 0x00, 0x00, 0x06, 0x5f, 0x69, 0x74, 0x65, 0x6d, 0x73, 0x05, 0x5f,
    0x73, 0x69, 0x7a, 0x65, 0x08, 0x5f, 0x76, 0x65, 0x72, 0x73, 0x69, 0x6f, 0x6e, 0x03, 0x00, 0x00,
    0x0d, 0x53, 0x79, 0x73, 0x74, 0x65, 0x6d, 0x2e, 0x47, 0x75, 0x69, 0x64, 0x5b, 0x5d, 0x08, 0x08,
    //   _items: MemberReference 6, _size 2, _version 2
    0x09, 0x06, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
    // BinaryArray 6: single, rank 1, length 4, of SystemClass System.Guid
    0x07, 0x06, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x0b,
    0x53, 0x79, 0x73, 0x74, 0x65, 0x6d, 0x2e, 0x47, 0x75, 0x69, 0x64,
    //   ClassWithId -7 (metadata -5): 0f8fad5b-d9cb-469f-a165-70867728950e
    0x01, 0xf9, 0xff, 0xff, 0xff, 0xfb, 0xff, 0xff, 0xff, 0x5b, 0xad, 0x8f, 0x0f, 0xcb, 0xd9, 0x9f,
    0x46, 0xa1, 0x65, 0x70, 0x86, 0x77, 0x28, 0x95, 0x0e,
    //   ClassWithId -8 (metadata -5): 7c9e6679-7425-40de-944b-e07fc1f90ae7
    0x01, 0xf8, 0xff, 0xff, 0xff, 0xfb, 0xff, 0xff, 0xff, 0x79, 0x66, 0x9e, 0x7c, 0x25, 0x74, 0xde,
    0x40, 0x94, 0x4b, 0xe0, 0x7f, 0xc1, 0xf9, 0x0a, 0xe7,
    //   ClassWithId -9 (metadata -5): 00000000-0000-0000-0000-000000000000
    0x01, 0xf7, 0xff, 0xff, 0xff, 0xfb, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    //   ClassWithId -10 (metadata -5): 00000000-0000-0000-0000-000000000000
    0x01, 0xf6, 0xff, 0xff, 0xff, 0xfb, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // MessageEnd
    0x0b,
};

// The record most tests begin with. Several depend on its details: its three history entries set
// the array length and _size that other tests work against, and IsMusicEnabled is false so that
// falling back to the default can be seen. IsSoundEnabled is left at its default.
PlayerData SamplePlayer() {
    PlayerData player;
    player.IsReaTime = true;
    player.SetBeginTime(123'456'789);
    player.CurrentIndex = 4;
    // 9.876 seconds in ticks of 100 ns.
    player.TimeDelta = 98'760'000;
    player.IsWait = true;
    player.History = {G("0f8fad5b-d9cb-469f-a165-70867728950e"), G("7c9e6679-7425-40de-944b-e07fc1f90ae7"),
                      G("ffffffff-8000-7fff-0102-030405060708")};
    player.IsMusicEnabled = false;
    player.ScrollToItem = 2;
    player.Language = "Русский";
    player.BlockAfterReview = G("c56a4180-65aa-42ec-a945-5fd21dec0538");
    return player;
}

// Returns the first match in the graph's order. The graph is const but its objects are not, so
// callers change the graph through the returned reference. With no match it throws, which
// GoogleTest reports as a failure of the running test.
NrbfObject& FindObject(const NrbfGraph& graph, std::function<bool(const NrbfObject&)> matches) {
    for (const auto& object : graph.Objects())
        if (matches(*object)) return *object;
    throw std::logic_error("no such object in the graph");
}

NrbfObject& FindClass(const NrbfGraph& graph, const std::string& name) {
    // IsClass is asked first, so strings and arrays are passed over before any class name is
    // compared.
    return FindObject(graph, [&](const NrbfObject& object) { return object.IsClass() && object.ClassName == name; });
}

// Gives a reference into the object's own member list, so it holds only until members are added or
// removed.
NrbfValue& MemberOf(NrbfObject& object, const std::string& name) {
    for (engine::NrbfMember& member : object.Members)
        if (member.Name() == name) return member.Value;
    throw std::logic_error("no member " + name);
}

// Writes the changed graph and decodes the bytes. A failed write is recorded here but does not
// stop the test, so a case that expects a refusal cannot pass unnoticed just because nothing could
// be written.
game::PlayerDataDecodeResult DecodeGraph(const NrbfGraph& graph) {
    engine::NrbfWriteResult written = engine::NrbfWriter::Write(graph);
    EXPECT_TRUE(written.Ok()) << written.Error;
    return PlayerDataCodec::Decode(written.Bytes);
}

TEST(PlayerDataCodec, RecordsRoundTrip) {
    // The default record covers an empty history and untouched fields, the sample a filled one.
    for (const PlayerData& player : {PlayerData(), SamplePlayer()}) {
        game::PlayerDataDecodeResult decoded = PlayerDataCodec::Decode(PlayerDataCodec::Encode(player));
        ASSERT_TRUE(decoded.Player) << decoded.Error;
        EXPECT_EQ(*decoded.Player, player);
    }
}

TEST(PlayerDataCodec, ReadsTheLayoutDotNetWrites) {
    game::PlayerDataDecodeResult decoded = PlayerDataCodec::Decode(DotNetSaveFile);
    ASSERT_TRUE(decoded.Player) << decoded.Error;
    const PlayerData& player = *decoded.Player;
    EXPECT_FALSE(player.IsReaTime);
    // The stored top byte is 0x88, binary 10001000: its two highest bits, 10, are the Local kind,
    // and clearing them leaves 0x08 as the top byte of the ticks.
    EXPECT_EQ(player.BeginTime(), 637'000'000'000'000'000) << "kind bits are masked off";
    EXPECT_EQ(player.CurrentIndex, 3);
    EXPECT_EQ(player.TimeDelta, 25'000'000);
    EXPECT_TRUE(player.IsWait);
    // The array has four slots but _size is 2, so the two empty GUIDs behind them must not become
    // history entries.
    EXPECT_EQ(player.History, (std::vector<Guid>{G("0f8fad5b-d9cb-469f-a165-70867728950e"),
                                                 G("7c9e6679-7425-40de-944b-e07fc1f90ae7")}));
    EXPECT_FALSE(player.IsMusicEnabled);
    EXPECT_TRUE(player.IsSoundEnabled);
    EXPECT_EQ(player.ScrollToItem, 7);
    EXPECT_EQ(player.Language, "Russian");
    EXPECT_EQ(player.BlockAfterReview, G("c56a4180-65aa-42ec-a945-5fd21dec0538"));
}

TEST(PlayerDataCodec, WritesTheSameRecordsAsDotNet) {
    // Our file differs from .NET's only where .NET shows its internals: the array's spare
    // capacity, the Local kind of beginTime and the ids of the spare GUIDs.
    PlayerData player = *PlayerDataCodec::Decode(DotNetSaveFile).Player;
    // Encoding what was just decoded puts the same values into both files, so what differs is
    // layout alone.
    std::vector<uint8_t> ours = PlayerDataCodec::Encode(player);
    // The class's field values begin at 0x191 with one byte for IsReaTime. The eight bytes of
    // beginTime follow at 0x192..0x199, lowest byte first, so the last one holds the kind bits.
    const size_t beginTimeTopByte = 0x199;
    // The lowest byte of the array's 32-bit length. The three bytes after it are zero, so changing
    // 4 to 2 takes one byte.
    const size_t arrayLength = 0x2e2;
    // Each record takes 1 + 4 + 4 + 16 = 25 bytes, and two slots are spare, so 50 bytes go.
    const size_t spareGuidRecords = 2 * 25; // ClassWithId: type, id, metadata id, 16 bytes of fields
    // The further 1 drops the closing MessageEnd, which stands after the spare records and is put
    // back below.
    std::vector<uint8_t> expected(DotNetSaveFile.begin(), DotNetSaveFile.end() - spareGuidRecords - 1);
    expected.push_back(11); // MessageEnd
    // Keeps the low six bits: 0x88 becomes 0x08.
    expected[beginTimeTopByte] &= 0x3f;
    expected[arrayLength] = 2;
    // Equality of all bytes also fixes the order of the records, the object ids and the list's
    // _version, so a change to any of them in Encode fails here.
    EXPECT_EQ(ours, expected);
}

TEST(PlayerDataCodec, WritesTheLibraryItIsGiven) {
    const std::string library = "Relay.Game, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null";
    std::vector<uint8_t> bytes = PlayerDataCodec::Encode(SamplePlayer(), library);
    engine::NrbfReadResult read = engine::NrbfReader::Read(bytes);
    ASSERT_TRUE(read.Graph) << read.Error;
    // Read from the raw graph, because a decoded PlayerData does not carry the library name.
    EXPECT_EQ(read.Graph->Root()->Library, library);
    EXPECT_EQ(PlayerDataCodec::Decode(bytes).Player, SamplePlayer()) << "PlayerData of any library is read";
}

TEST(PlayerDataCodec, ToleratesWhatCostsNothing) {
    // Change edits the graph before it is written, and Expect edits the sample into the record
    // that should come back. An empty Expect means the change must leave no trace.
    struct Case {
        const char* Name;
        std::function<void(NrbfGraph&)> Change;
        std::function<void(PlayerData&)> Expect;
    };
    // The members keep the order in which the class declares them, so index 6 in "missing member"
    // is IsMusicEnabled, after IsReaTime, beginTime, CurrentIndex, TimeDelta, IsWait and History.
    // The sample has it false, so the true expected afterwards is the default.
    const std::vector<Case> cases = {
        {"null language", [](NrbfGraph& graph) { MemberOf(FindClass(graph, "PlayerData"), "Language") = NrbfValue::Null(); },
         [](PlayerData& player) { player.Language = ""; }},
        {"array longer than the list",
         [](NrbfGraph& graph) {
             // The two added slots hold real GUIDs while _size stays 3. A decoder that went by the
             // array's length would return five entries.
             NrbfObject& items = FindObject(graph, [](const NrbfObject& object) { return object.IsArray(); });
             items.Elements.push_back(items.Elements[0]);
             items.Elements.push_back(items.Elements[1]);
         },
         [](PlayerData&) {}},
        {"missing member", [](NrbfGraph& graph) { FindClass(graph, "PlayerData").Members.erase(
                                FindClass(graph, "PlayerData").Members.begin() + 6); },
         [](PlayerData& player) { player.IsMusicEnabled = true; }},
        {"null list", [](NrbfGraph& graph) { MemberOf(FindClass(graph, "PlayerData"), "History") = NrbfValue::Null(); },
         [](PlayerData& player) { player.History.clear(); }},
        {"DateTime kind bits",
         [](NrbfGraph& graph) {
             // Bit 62 alone is the Utc kind. The ticks are the sample's own, so the record comes
             // out unchanged once the kind is removed.
             MemberOf(FindClass(graph, "PlayerData"), "beginTime") = NrbfValue::DateTime((1ull << 62) | 123'456'789);
         },
         [](PlayerData&) {}},
    };
    for (const Case& test : cases) {
        // A new graph for each case, since Change edits it in place.
        NrbfGraph graph = PlayerDataCodec::ToGraph(SamplePlayer());
        test.Change(graph);
        game::PlayerDataDecodeResult decoded = DecodeGraph(graph);
        ASSERT_TRUE(decoded.Player) << test.Name << ": " << decoded.Error;
        PlayerData expected = SamplePlayer();
        test.Expect(expected);
        EXPECT_EQ(*decoded.Player, expected) << test.Name;
    }
}

TEST(PlayerDataCodec, RefusesRecordsThatWouldBeWrong) {
    // Message is a part of the expected error, enough to show that the record was refused for the
    // intended reason and not for some side effect of the change.
    struct Case {
        const char* Name;
        std::function<void(NrbfGraph&)> Change;
        const char* Message;
    };
    const std::string listName = PlayerDataCodec::GuidListClassName;
    // The sample's list has three entries in an array of three, so _size 4 is the first value
    // beyond it. Each case breaks one thing only.
    const std::vector<Case> cases = {
        {"another class at the root", [](NrbfGraph& graph) { FindClass(graph, "PlayerData").ClassName = "GameSettings"; },
         "GameSettings, not a PlayerData"},
        {"a string at the root", [](NrbfGraph& graph) { graph.SetRoot(graph.AddString("PlayerData")); }, "a string"},
        {"list size beyond its array",
         [&](NrbfGraph& graph) { MemberOf(FindClass(graph, listName), "_size") = NrbfValue::Int32(4); }, "_size 4"},
        {"negative list size",
         [&](NrbfGraph& graph) { MemberOf(FindClass(graph, listName), "_size") = NrbfValue::Int32(-1); }, "_size -1"},
        {"list holding itself",
         [&](NrbfGraph& graph) {
             NrbfObject& list = FindClass(graph, listName);
             // The stream format allows a reference to any object, even the one that holds it, so
             // the codec has to check the kind of object before it reads elements.
             MemberOf(list, "_items") = NrbfValue::Reference(list);
         },
         "not an array"},
        {"null history entry",
         [](NrbfGraph& graph) {
             // The middle entry, so the refusal cannot come from a check of the first or last
             // entry alone.
             FindObject(graph, [](const NrbfObject& object) { return object.IsArray(); }).Elements[1] = NrbfValue::Null();
         },
         "History entry is not an object"},
        {"member of another type",
         [](NrbfGraph& graph) {
             // Index 2 is CurrentIndex.
             engine::NrbfMember& member = FindClass(graph, "PlayerData").Members[2];
             // The declared type is replaced along with the value, so the two agree and the file
             // is well formed. The 3 would fit in 32 bits too, so it is the type that gets
             // refused, not the number.
             member.Info = std::make_shared<const engine::NrbfMemberInfo>(
                 engine::NrbfMemberInfo{member.Name(), engine::NrbfMemberType::Of(engine::NrbfPrimitiveType::Int64)});
             member.Value = NrbfValue::Int64(3);
         },
         "CurrentIndex"},
        {"language of another type",
         [](NrbfGraph& graph) { MemberOf(FindClass(graph, "PlayerData"), "Language") = NrbfValue::Int32(1); },
         "Language"},
        {"clock past the last tick",
         [](NrbfGraph& graph) {
             // The first value past the range, which pins the bound to the exact tick.
             MemberOf(FindClass(graph, "PlayerData"), "beginTime") = NrbfValue::DateTime(engine::MaxDateTimeTicks + 1);
         },
         "beginTime"},
        {"GUID without its fields",
         [](NrbfGraph& graph) {
             // _k is the last of the fields _a to _k. It is taken from each GUID object, so that
             // all of them keep the same member list, as objects that share one class description
             // in the file must.
             for (const auto& object : graph.Objects())
                 if (object->ClassName == "System.Guid") object->Members.pop_back();
         },
         "no member _k"},
    };
    for (const Case& test : cases) {
        NrbfGraph graph = PlayerDataCodec::ToGraph(SamplePlayer());
        test.Change(graph);
        game::PlayerDataDecodeResult decoded = DecodeGraph(graph);
        // EXPECT rather than ASSERT, so one failing case does not hide the rest.
        EXPECT_FALSE(decoded.Player) << test.Name;
        EXPECT_THAT(decoded.Error, testing::HasSubstr(test.Message)) << test.Name;
    }
}

// A save's bounds, far above any playthrough: at them a record reads, past them it is refused
// before the entries are read (the array's length is checked before it is allocated).
TEST(PlayerDataCodec, HistoryAndStringsAreBounded) {
    // Entries and LanguageBytes are varied one at a time, the other staying small, so each message
    // can be traced to one bound.
    struct Case {
        const char* Name;
        size_t Entries;
        size_t LanguageBytes;
        const char* Message; // empty: the record reads
    };
    const std::vector<Case> cases = {
        {"history at its bound", PlayerDataCodec::MaxHistoryEntries, 7, ""},
        {"history past its bound", PlayerDataCodec::MaxHistoryEntries + 1, 7,
         "History has 10001 entries, more than the 10000 a save may hold"},
        {"language at the string bound", 1, PlayerDataCodec::Limits.MaxStringBytes, ""},
        {"language past the string bound", 1, PlayerDataCodec::Limits.MaxStringBytes + 1,
         "string of 4097 bytes is longer than the 4096 allowed"},
    };
    for (const Case& test : cases) {
        PlayerData player;
        // Repeats the sample's three GUIDs; entries may be equal, only their number matters here.
        for (size_t i = 0; i < test.Entries; ++i) player.History.push_back(SamplePlayer().History[i % 3]);
        // Each 'x' is one byte in UTF-8, so the string's length is exactly the byte count being
        // tested.
        player.Language = std::string(test.LanguageBytes, 'x');
        // Encode does write records past the bounds; it is the decoding that refuses them.
        game::PlayerDataDecodeResult decoded = PlayerDataCodec::Decode(PlayerDataCodec::Encode(player));
        if (*test.Message == '\0') {
            EXPECT_TRUE(decoded.Player) << test.Name << ": " << decoded.Error;
            continue;
        }
        EXPECT_FALSE(decoded.Player) << test.Name;
        EXPECT_THAT(decoded.Error, testing::HasSubstr(test.Message)) << test.Name;
    }
}

// .NET's list keeps up to twice its entries in its array; the array alone has a bound as well.
TEST(PlayerDataCodec, AnArrayLongerThanASaveHoldsIsRefusedByItsLength) {
    NrbfGraph graph = PlayerDataCodec::ToGraph(SamplePlayer());
    NrbfObject& items = FindObject(graph, [](const NrbfObject& object) { return object.IsArray(); });
    // Only the array grows; _size still says 3, so the bound on history entries is not what stops
    // it. A .NET list that doubles from 4 reaches 16384 slots for 10000 entries, which stays
    // within the 32768 allowed.
    items.Elements.resize(PlayerDataCodec::Limits.MaxArrayElements + 1);
    engine::NrbfWriteResult written = engine::NrbfWriter::Write(graph);
    // The writer must accept the long array, or the refusal would not be the reader's.
    ASSERT_TRUE(written.Ok()) << written.Error;
    game::PlayerDataDecodeResult decoded = PlayerDataCodec::Decode(written.Bytes);
    EXPECT_THAT(decoded.Error, testing::HasSubstr("array of 32769 elements is longer than the 32768 allowed"));
}

TEST(PlayerDataCodec, EveryTruncationOfAGoodFileIsUnreadable) {
    // Our own layout and .NET's are both cut, as their arrays and records differ in length.
    for (const std::vector<uint8_t>& file : {PlayerDataCodec::Encode(SamplePlayer()), DotNetSaveFile}) {
        // Runs from the empty file to one byte short of the whole. The last cut removes only
        // MessageEnd, when every field is already there, and must still be refused.
        for (size_t length = 0; length < file.size(); ++length) {
            // A view of the file's first bytes without a copy; the file outlives it within the
            // loop.
            std::span<const uint8_t> prefix(file.data(), length);
            game::PlayerDataDecodeResult decoded = PlayerDataCodec::Decode(prefix);
            EXPECT_FALSE(decoded.Player) << length;
            EXPECT_FALSE(decoded.Error.empty()) << length;
        }
    }
}

TEST(PlayerDataCodec, GarbageIsUnreadable) {
    // The fixed seed gives the same bytes on each run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    std::vector<uint8_t> garbage(4096);
    for (int round = 0; round < 50; ++round) {
        for (uint8_t& byte : garbage) byte = static_cast<uint8_t>(random());
        // A stream starts with record type 0, so the odd rounds get past the first byte and reach
        // the checks behind it.
        garbage[0] = round % 2 ? 0 : garbage[0]; // half of them with a plausible first byte
        EXPECT_FALSE(PlayerDataCodec::Decode(garbage).Player) << round;
    }
    // Flipping single bytes of a good file never crashes; the result is a record or a reason.
    std::vector<uint8_t> file = PlayerDataCodec::Encode(SamplePlayer());
    for (size_t i = 0; i < file.size(); ++i) {
        std::vector<uint8_t> damaged = file;
        // The mask is not zero, so the byte really changes, and it flips both high and low bits.
        damaged[i] ^= 0xa5;
        game::PlayerDataDecodeResult decoded = PlayerDataCodec::Decode(damaged);
        // Holds when exactly one of the two is present: a record with no error, or an error with
        // no record. Which one is left open, as some damage still yields a readable file.
        EXPECT_NE(decoded.Player.has_value(), !decoded.Error.empty()) << i;
    }
}

} // namespace

// A crafted TimeDelta near the largest 64-bit value would overflow the clock at the next frame.
TEST(PlayerDataCodec, ATimeDeltaBeyondAnyPointInTimeIsClampedOnReading) {
    // Both ends are needed: the smallest value has no positive counterpart in 64 bits, so a clamp
    // that first took the absolute value would overflow on it.
    for (engine::Ticks crafted : {std::numeric_limits<engine::Ticks>::max(), std::numeric_limits<engine::Ticks>::min()}) {
        PlayerData player = SamplePlayer();
        player.TimeDelta = crafted;
        game::PlayerDataDecodeResult decoded = PlayerDataCodec::Decode(PlayerDataCodec::Encode(player));
        ASSERT_TRUE(decoded.Player);
        // The clamp is symmetric and keeps the sign.
        EXPECT_EQ(decoded.Player->TimeDelta, crafted > 0 ? engine::MaxDateTimeTicks : -engine::MaxDateTimeTicks);
        // Starts from the clamped delta, which at the upper end leaves no room for another frame,
        // so AddFrameTime has to hold the limit itself.
        decoded.Player->AddFrameTime(1.0f);
        // Begin time and delta are each at most MaxDateTimeTicks. With .NET's last tick at about
        // 3.16e18 the sum stays near 6.3e18, below the 64-bit limit of about 9.2e18.
        EXPECT_LE(decoded.Player->Now(), 2 * engine::MaxDateTimeTicks) << "no overflow: the build traps signed overflow";
    }
    PlayerData saturated;
    // One tick below the limit, so the frame would overshoot by far and the delta must stop
    // exactly at the limit instead.
    saturated.TimeDelta = engine::MaxDateTimeTicks - 1;
    saturated.AddFrameTime(1.0f);
    EXPECT_EQ(saturated.TimeDelta, engine::MaxDateTimeTicks);
}
