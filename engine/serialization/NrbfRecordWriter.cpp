/*
 * Appends each record to the buffer as one type byte followed by its fields in a fixed order, with
 * integers little-endian and strings length-prefixed. Composite records are built from the same
 * small helpers, and nothing but the buffer is carried from one call to the next. A check that
 * fails throws with the bytes written so far still in the buffer, so a caller that catches the
 * error must discard the output.
 */
#include "engine/serialization/NrbfRecordWriter.h"

#include "engine/serialization/NrbfValue.h"

namespace engine {

namespace {
[[noreturn]] void Fail(std::string message) { throw NrbfWriteError{std::move(message)}; }
} // namespace

void NrbfRecordWriter::LengthPrefixedString(std::string_view text) {
    if (text.size() > 0x7fffffff) Fail("string too long");
    uint32_t length = static_cast<uint32_t>(text.size());
    // Seven bits of the length go in each byte, lowest first, with the top bit set while more
    // follow: 300 becomes 0xAC 0x02. The loop tests at its end so that an empty string still
    // writes its single 0 byte.
    do {
        uint8_t part = length & 0x7f;
        length >>= 7;
        Byte(length ? part | 0x80 : part);
    } while (length);
    out.insert(out.end(), text.begin(), text.end());
}

void NrbfRecordWriter::Header(int32_t rootId) {
    RecordType(NrbfRecordType::SerializedStreamHeader);
    Int32(rootId);
    Int32(-1);
    Int32(1);
    Int32(0);
}

void NrbfRecordWriter::BinaryLibrary(int32_t id, std::string_view name) {
    RecordType(NrbfRecordType::BinaryLibrary);
    Int32(id);
    LengthPrefixedString(name);
}

void NrbfRecordWriter::ClassWithMembersAndTypes(int32_t id, std::string_view className, std::span<const Member> members,
                                                bool system, int32_t libraryId) {
    RecordType(system ? NrbfRecordType::SystemClassWithMembersAndTypes : NrbfRecordType::ClassWithMembersAndTypes);
    Int32(id);
    LengthPrefixedString(className);
    Int32(static_cast<int32_t>(members.size()));
    // Names, type bytes and extra type information go out as three separate runs, not member by
    // member, so all three loops must walk the members in the same order.
    for (const Member& member : members) LengthPrefixedString(member.Name);
    for (const Member& member : members) Byte(static_cast<uint8_t>(member.Type->Binary));
    for (const Member& member : members) AdditionalTypeInfo(*member.Type, member.LibraryId);
    if (!system) Int32(libraryId);
}

void NrbfRecordWriter::AdditionalTypeInfo(const NrbfMemberType& type, int32_t libraryId) {
    // Only the kinds with a case here carry extra information; for the others the binary type byte
    // is enough.
    switch (type.Binary) {
    case NrbfBinaryType::Primitive:
    case NrbfBinaryType::PrimitiveArray:
        if (!IsNrbfPrimitiveType(static_cast<uint8_t>(type.Primitive))) Fail("a primitive member without a primitive type");
        Byte(static_cast<uint8_t>(type.Primitive));
        break;
    case NrbfBinaryType::SystemClass: LengthPrefixedString(type.ClassName); break;
    case NrbfBinaryType::Class:
        LengthPrefixedString(type.ClassName);
        Int32(libraryId);
        break;
    default: break;
    }
}

void NrbfRecordWriter::ClassWithId(int32_t id, int32_t metadataId) {
    RecordType(NrbfRecordType::ClassWithId);
    Int32(id);
    Int32(metadataId);
}

void NrbfRecordWriter::BinaryObjectString(int32_t id, std::string_view text) {
    RecordType(NrbfRecordType::BinaryObjectString);
    Int32(id);
    LengthPrefixedString(text);
}

void NrbfRecordWriter::MemberReference(int32_t id) {
    RecordType(NrbfRecordType::MemberReference);
    Int32(id);
}

void NrbfRecordWriter::ObjectNull() { RecordType(NrbfRecordType::ObjectNull); }

// run must be at least 1. A single null takes one byte, 2 to 255 take two bytes, and 256 or more
// take five.
void NrbfRecordWriter::NullRun(size_t run) {
    if (run == 1) {
        ObjectNull();
    } else if (run < 256) {
        RecordType(NrbfRecordType::ObjectNullMultiple256);
        Byte(static_cast<uint8_t>(run));
    } else {
        RecordType(NrbfRecordType::ObjectNullMultiple);
        Int32(static_cast<int32_t>(run));
    }
}

void NrbfRecordWriter::MessageEnd() { RecordType(NrbfRecordType::MessageEnd); }

void NrbfRecordWriter::BinaryArray(int32_t id, int32_t length, const NrbfMemberType& elementType, int32_t libraryId) {
    RecordType(NrbfRecordType::BinaryArray);
    Int32(id);
    Byte(0); // single dimension, zero-based
    Int32(1);
    Int32(length);
    Byte(static_cast<uint8_t>(elementType.Binary));
    AdditionalTypeInfo(elementType, libraryId);
}

void NrbfRecordWriter::ArraySinglePrimitive(int32_t id, int32_t length, const NrbfMemberType& elementType) {
    RecordType(NrbfRecordType::ArraySinglePrimitive);
    Int32(id);
    Int32(length);
    // No binary type byte comes first, as the record kind implies it. elementType must be of a
    // primitive kind, or its type byte would not be written.
    AdditionalTypeInfo(elementType, 0);
}

void NrbfRecordWriter::ArraySingle(NrbfRecordType type, int32_t id, int32_t length) {
    RecordType(type);
    Int32(id);
    Int32(length);
}

void NrbfRecordWriter::Primitive(const NrbfValue& value) {
    switch (value.PrimitiveType()) {
    case NrbfPrimitiveType::Char:
        // A Char goes out as bare UTF-8 bytes with no length in front, hence the limit of 1 to 4
        // bytes.
        if (value.Text().empty() || value.Text().size() > 4) Fail("a Char value must be one UTF-8 character");
        out.insert(out.end(), value.Text().begin(), value.Text().end());
        return;
    case NrbfPrimitiveType::Decimal: LengthPrefixedString(value.Text()); return;
    default: break;
    }
    // None has size 0, so a null or a link is refused here too. Otherwise the low bytes of the
    // 64-bit form are written: Int16 -2 is held as 0xFFFFFFFFFFFFFFFE and goes out as FE FF.
    int size = NrbfPrimitiveSize(value.PrimitiveType());
    if (size == 0) Fail("a value of unknown primitive type");
    LittleEndian(value.Bits(), size);
}

void NrbfRecordWriter::MemberPrimitiveTyped(const NrbfValue& value) {
    RecordType(NrbfRecordType::MemberPrimitiveTyped);
    Byte(static_cast<uint8_t>(value.PrimitiveType()));
    Primitive(value);
}

} // namespace engine
