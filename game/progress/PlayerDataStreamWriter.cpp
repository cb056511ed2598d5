/*
 * Writes a player record as an NRBF stream in a single pass. The member tables give names and
 * types once, and the values follow without names, so each run of value calls must keep to the
 * order of its table. RecordLayout numbers the records from one counter: WriteRoot writes the
 * record's own values and promises an id for the history list, then WriteHistory writes that list
 * and its array under the promised ids. The result must stay equal to what ToGraph describes.
 */
#include "game/progress/PlayerDataStreamWriter.h"

#include <array>
#include <cassert>

#include "engine/serialization/NrbfRecordWriter.h"

namespace game {
namespace {

using engine::NrbfMemberType;
using engine::NrbfPrimitiveType;
using engine::NrbfRecordWriter;
using Member = NrbfRecordWriter::Member;

constexpr const char* GuidClassName = "System.Guid";

// These types live at namespace scope because the member tables below hold pointers to them.
const NrbfMemberType BooleanType = NrbfMemberType::Of(NrbfPrimitiveType::Boolean);
const NrbfMemberType ByteType = NrbfMemberType::Of(NrbfPrimitiveType::Byte);
const NrbfMemberType Int16Type = NrbfMemberType::Of(NrbfPrimitiveType::Int16);
const NrbfMemberType Int32Type = NrbfMemberType::Of(NrbfPrimitiveType::Int32);
const NrbfMemberType DateTimeType = NrbfMemberType::Of(NrbfPrimitiveType::DateTime);
const NrbfMemberType TimeSpanType = NrbfMemberType::Of(NrbfPrimitiveType::TimeSpan);
const NrbfMemberType StringType = NrbfMemberType::String();
// GuidType serves both the BlockAfterReview member and the elements of the history array;
// GuidArrayType is the declared type of the list's _items member.
const NrbfMemberType GuidType = NrbfMemberType::SystemClass(GuidClassName);
const NrbfMemberType GuidArrayType = NrbfMemberType::SystemClass(std::string(GuidClassName) + "[]");
const NrbfMemberType GuidListType = NrbfMemberType::SystemClass(PlayerDataCodec::GuidListClassName);

// In the order PlayerDataCodec::ToGraph adds them.
const std::array<Member, 11> PlayerMembers = {{
    {"IsReaTime", &BooleanType},
    {"beginTime", &DateTimeType},
    {"CurrentIndex", &Int32Type},
    {"TimeDelta", &TimeSpanType},
    {"IsWait", &BooleanType},
    {"History", &GuidListType},
    {"IsMusicEnabled", &BooleanType},
    {"IsSoundEnabled", &BooleanType},
    {"ScrollToItem", &Int32Type},
    {"Language", &StringType},
    {"BlockAfterReview", &GuidType},
}};

// WriteGuidFields writes its values in this order; a swap here without one there would put values
// under the wrong names.
const std::array<Member, 11> GuidMembers = {{
    {"_a", &Int32Type},
    {"_b", &Int16Type},
    {"_c", &Int16Type},
    {"_d", &ByteType},
    {"_e", &ByteType},
    {"_f", &ByteType},
    {"_g", &ByteType},
    {"_h", &ByteType},
    {"_i", &ByteType},
    {"_j", &ByteType},
    {"_k", &ByteType},
}};

// WriteHistory writes these three values in this order: the reference to the array, then the entry
// count twice.
const std::array<Member, 3> GuidListMembers = {{
    {"_items", &GuidArrayType},
    {"_size", &Int32Type},
    {"_version", &Int32Type},
}};

// The bytes of a GUID's members: System.Guid's fields as .NET holds them.
void WriteGuidFields(NrbfRecordWriter& records, const engine::Guid& guid) {
    // Sixteen bytes in all: 4 + 2 + 2 + 8. The casts change only the sign the number is read with,
    // not its bits.
    records.Int32(static_cast<int32_t>(guid.A()));
    records.Int16(static_cast<int16_t>(guid.B()));
    records.Int16(static_cast<int16_t>(guid.C()));
    std::array<uint8_t, 8> rest = guid.Rest();
    records.Bytes(rest);
}

// Ids are handed out as BinaryFormatter hands them: in the order the records are met.
class RecordLayout {
public:
    // Keeps references to both arguments, so they must outlive it. The counter is not reset, so
    // each object is good for one Write.
    RecordLayout(NrbfRecordWriter& records, const PlayerData& player) : records(records), player(player) {}

    // WriteRoot must run before WriteHistory: it sets listId and guidMetadataId, which are 0 until
    // then.
    void Write(const std::string& library, const PlayerDataForm& form) {
        const int32_t rootId = nextId++;
        records.Header(rootId);
        WriteRoot(rootId, library, form);
        WriteHistory();
        records.MessageEnd();
    }

private:
    void WriteRoot(int32_t rootId, const std::string& library, const PlayerDataForm& form) {
        // An empty library name marks the class as a system class: no library record is written
        // and no id is spent on one. With a library and a language the ids run: root 1, library 2,
        // list 3, language 4, BlockAfterReview 5, array 6, history GUIDs from 7. Without a library
        // everything after the root moves down by one.
        const bool system = library.empty();
        const int32_t libraryId = system ? 0 : nextId++;
        if (!system) records.BinaryLibrary(libraryId, library);
        records.ClassWithMembersAndTypes(rootId, PlayerDataCodec::ClassName, PlayerMembers, system, libraryId);
        const uint64_t kind = static_cast<uint64_t>(form.BeginTimeKind) << 62;
        records.Boolean(player.IsReaTime);
        records.Int64(static_cast<int64_t>(static_cast<uint64_t>(player.BeginTime()) | kind));
        records.Int32(player.CurrentIndex);
        records.Int64(player.TimeDelta);
        records.Boolean(player.IsWait);
        // The list is written later, but its id is taken here, where it is first mentioned and
        // before the language takes the next one.
        listId = nextId++;
        records.MemberReference(listId);
        records.Boolean(player.IsMusicEnabled);
        records.Boolean(player.IsSoundEnabled);
        records.Int32(player.ScrollToItem);
        // A null takes no id, so the ids after it are one lower than with a text.
        if (form.IsLanguageNull) records.ObjectNull();
        else records.BinaryObjectString(nextId++, player.Language);
        // GUIDs are values held inline, and their ids are written negative, here -5 in the usual
        // case. This first GUID also carries the names and types of the members, which the history
        // GUIDs refer to by this id, so it has to come before them.
        guidMetadataId = -(nextId++);
        records.ClassWithMembersAndTypes(guidMetadataId, GuidClassName, GuidMembers, true, 0);
        WriteGuidFields(records, player.BlockAfterReview);
    }

    void WriteHistory() {
        const auto size = static_cast<int32_t>(player.History.size());
        records.ClassWithMembersAndTypes(listId, PlayerDataCodec::GuidListClassName, GuidListMembers, true, 0);
        const int32_t itemsId = nextId++;
        records.MemberReference(itemsId);
        records.Int32(size);
        records.Int32(size); // _version: a list filled by one Add per entry
        // The elements follow the array record directly, and their number must be exactly the size
        // given here.
        records.BinaryArray(itemsId, size, GuidType, 0);
        for (const engine::Guid& guid : player.History) {
            // One byte of record type and two ids of four bytes make 9; with the 16 bytes of
            // fields that is the 25 of BytesPerEntry.
            records.ClassWithId(-(nextId++), guidMetadataId);
            WriteGuidFields(records, guid);
        }
    }

    NrbfRecordWriter& records;
    const PlayerData& player;
    int32_t nextId = 1;
    int32_t listId = 0;
    int32_t guidMetadataId = 0;
};

// A GUID in the history takes 25 bytes; the rest is a few hundred.
constexpr size_t BytesPerEntry = 25;
// Only a guess for reserve: too low a figure costs a reallocation, not correctness.
constexpr size_t FixedBytes = 1024;

} // namespace

std::vector<uint8_t> PlayerDataStreamWriter::Write(const PlayerData& player, const std::string& library,
                                                   const PlayerDataForm& form) {
    std::vector<uint8_t> out;
    out.reserve(FixedBytes + library.size() + player.Language.size() + BytesPerEntry * player.History.size());
    NrbfRecordWriter records(out);
    try {
        RecordLayout(records, player).Write(library, form);
    } catch (const engine::NrbfWriteError&) {
        // Only a text of 2 GiB or more could get here; the game has none.
        assert(false && "a player record the stream cannot hold");
        return {};
    }
    return out;
}

} // namespace game
