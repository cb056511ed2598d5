#pragma once
// Writes MS-NRBF records one at a time, straight into a byte buffer, for a writer that knows the
// layout of its records and has no object graph to hand (NrbfWriter lays a graph out with it;
// the save codec writes its record with it directly). It writes what it is told: the caller
// keeps ids, metadata and the order of records as BinaryFormatter would. A value the stream
// cannot hold (a string of 2 GiB or more, a primitive of no known type) throws NrbfWriteError.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serialization/NrbfTypes.h"

namespace engine {

class NrbfValue;

struct NrbfWriteError {
    std::string Message;
};

class NrbfRecordWriter {
public:
    // A member's name and declared type, with the id of its type's library for a Class member.
    struct Member {
        std::string_view Name;
        const NrbfMemberType* Type = nullptr;
        int32_t LibraryId = 0;
    };

    explicit NrbfRecordWriter(std::vector<uint8_t>& out) : out(out) {}

    void Header(int32_t rootId);
    void BinaryLibrary(int32_t id, std::string_view name);
    // SystemClassWithMembersAndTypes when system, else ClassWithMembersAndTypes in libraryId.
    void ClassWithMembersAndTypes(int32_t id, std::string_view className, std::span<const Member> members,
                                  bool system, int32_t libraryId);
    void ClassWithId(int32_t id, int32_t metadataId);
    void BinaryObjectString(int32_t id, std::string_view text);
    void MemberReference(int32_t id);
    void ObjectNull();
    // `run` nulls in a row of an array's elements, in the shortest record that holds them.
    void NullRun(size_t run);
    void MessageEnd();
    // A single-dimension, zero-based BinaryArray of `length` elements of `elementType`.
    void BinaryArray(int32_t id, int32_t length, const NrbfMemberType& elementType, int32_t libraryId);
    void ArraySinglePrimitive(int32_t id, int32_t length, const NrbfMemberType& elementType);
    void ArraySingle(NrbfRecordType type, int32_t id, int32_t length); // ArraySingleString, ArraySingleObject

    // A member's value written in place: a primitive as its bytes, or a typed primitive record.
    void Primitive(const NrbfValue& value);
    void MemberPrimitiveTyped(const NrbfValue& value);
    void Boolean(bool value) { Byte(value ? 1 : 0); }
    void Byte(uint8_t value) { out.push_back(value); }
    void Int16(int16_t value) { LittleEndian(static_cast<uint16_t>(value), 2); }
    void Int32(int32_t value) { LittleEndian(static_cast<uint32_t>(value), 4); }
    void Int64(int64_t value) { LittleEndian(static_cast<uint64_t>(value), 8); }
    void Bytes(std::span<const uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

    // The length-prefixed UTF-8 form of strings in the stream.
    void LengthPrefixedString(std::string_view text);

private:
    void RecordType(NrbfRecordType type) { Byte(static_cast<uint8_t>(type)); }
    void AdditionalTypeInfo(const NrbfMemberType& type, int32_t libraryId);
    void LittleEndian(uint64_t value, int size) {
        uint8_t bytes[8];
        for (int i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
        out.insert(out.end(), bytes, bytes + size);
    }

    std::vector<uint8_t>& out;
};

} // namespace engine
