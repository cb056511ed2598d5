#pragma once
// The type vocabulary of MS-NRBF streams: record kinds, the binary type of a member or array
// element, primitive types, and the declared type of a member (its binary type plus the extra
// information the stream carries for it). Plain values; no behaviour beyond a few makers.
#include <cstdint>
#include <string>

namespace engine {

enum class NrbfRecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class NrbfBinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class NrbfPrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

// True for the primitive types a member or array element may have.
bool IsNrbfPrimitiveType(uint8_t code);
// Fixed size in the stream; 0 for Char and Decimal, whose size varies.
int NrbfPrimitiveSize(NrbfPrimitiveType type);
bool IsNrbfSignedInteger(NrbfPrimitiveType type);

// The declared type of a class member or of an array's elements.
struct NrbfMemberType {
    NrbfBinaryType Binary = NrbfBinaryType::Object;
    NrbfPrimitiveType Primitive = NrbfPrimitiveType::None; // Primitive and PrimitiveArray
    std::string ClassName;                                 // SystemClass and Class
    std::string Library;                                   // Class: the library's name

    static NrbfMemberType Of(NrbfPrimitiveType primitive) {
        return {NrbfBinaryType::Primitive, primitive, {}, {}};
    }
    static NrbfMemberType String() { return {NrbfBinaryType::String, NrbfPrimitiveType::None, {}, {}}; }
    static NrbfMemberType Object() { return {NrbfBinaryType::Object, NrbfPrimitiveType::None, {}, {}}; }
    static NrbfMemberType SystemClass(std::string name) {
        return {NrbfBinaryType::SystemClass, NrbfPrimitiveType::None, std::move(name), {}};
    }
    static NrbfMemberType Class(std::string name, std::string library) {
        return {NrbfBinaryType::Class, NrbfPrimitiveType::None, std::move(name), std::move(library)};
    }
};

} // namespace engine
