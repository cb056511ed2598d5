/*
 * Appends numbers, strings and whole records to one public byte vector, and each method returns
 * the builder so that calls chain in stream order. Nothing checks ids, counts or order, which lets
 * tests write broken streams on purpose.
 */
#pragma once
// Builds MS-NRBF byte streams record by record for reader tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serialization/NrbfTypes.h"

namespace nrbftest {

using engine::NrbfRecordType;

class NrbfStreamBuilder {
public:
    NrbfStreamBuilder& U8(uint8_t value) {
        Bytes.push_back(value);
        return *this;
    }
    NrbfStreamBuilder& Record(NrbfRecordType type) { return U8(static_cast<uint8_t>(type)); }
    NrbfStreamBuilder& Int(uint64_t value, int size) {
        // Writes the low byte first, so Int(0x8000, 2) gives 00 80. The size may be at most 8.
        for (int i = 0; i < size; ++i) Bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    NrbfStreamBuilder& I32(int32_t value) { return Int(static_cast<uint32_t>(value), 4); }
    NrbfStreamBuilder& Raw(std::initializer_list<uint8_t> bytes) {
        Bytes.insert(Bytes.end(), bytes);
        return *this;
    }
    // LengthPrefixedString.
    NrbfStreamBuilder& Str(std::string_view text) {
        size_t length = text.size();
        // Seven bits per byte, low bits first, with the high bit set while more follow: 300
        // becomes ac 02. The loop runs at least once, so an empty text still gets its 0 byte. The
        // length counts bytes, not characters.
        do {
            uint8_t part = length & 0x7f;
            length >>= 7;
            U8(length ? part | 0x80 : part);
        } while (length);
        Bytes.insert(Bytes.end(), text.begin(), text.end());
        return *this;
    }
    NrbfStreamBuilder& Header(int32_t rootId = 1) {
        return Record(NrbfRecordType::SerializedStreamHeader).I32(rootId).I32(-1).I32(1).I32(0);
    }
    NrbfStreamBuilder& Library(int32_t id, std::string_view name) {
        return Record(NrbfRecordType::BinaryLibrary).I32(id).Str(name);
    }
    // ClassInfo: id, name, member count, member names.
    NrbfStreamBuilder& ClassInfo(NrbfRecordType type, int32_t id, std::string_view name,
                                 std::initializer_list<std::string_view> members) {
        // Stops after the member names. The caller adds what the record type needs next, such as
        // member types or a library id.
        Record(type).I32(id).Str(name).I32(static_cast<int32_t>(members.size()));
        for (std::string_view member : members) Str(member);
        return *this;
    }
    NrbfStreamBuilder& String(int32_t id, std::string_view text) {
        return Record(NrbfRecordType::BinaryObjectString).I32(id).Str(text);
    }
    NrbfStreamBuilder& Reference(int32_t id) { return Record(NrbfRecordType::MemberReference).I32(id); }
    NrbfStreamBuilder& Null() { return Record(NrbfRecordType::ObjectNull); }
    NrbfStreamBuilder& End() { return Record(NrbfRecordType::MessageEnd); }

    std::vector<uint8_t> Bytes;
};

} // namespace nrbftest
