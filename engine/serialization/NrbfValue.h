#pragma once
// One value in an MS-NRBF object graph: null, a primitive, or a link to an object of the graph
// (a class instance, an array or a string). Primitives keep their raw bits: integers sign- or
// zero-extended to 64 bits, floating point as its bit pattern, DateTime with its kind bits.
// Char and Decimal keep their text form (UTF-8). Links do not own their object; the graph does.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/serialization/NrbfTypes.h"

namespace engine {

class NrbfObject;

class NrbfValue {
public:
    enum class Kind : uint8_t { Null, Primitive, Object };

    NrbfValue() = default;
    static NrbfValue Null() { return {}; }
    static NrbfValue Primitive(NrbfPrimitiveType type, uint64_t bits);
    static NrbfValue PrimitiveText(NrbfPrimitiveType type, std::string text); // Char, Decimal
    static NrbfValue Boolean(bool value) { return Primitive(NrbfPrimitiveType::Boolean, value ? 1 : 0); }
    static NrbfValue Byte(uint8_t value) { return Primitive(NrbfPrimitiveType::Byte, value); }
    static NrbfValue Int16(int16_t value);
    static NrbfValue Int32(int32_t value);
    static NrbfValue Int64(int64_t value);
    static NrbfValue TimeSpan(int64_t ticks);
    static NrbfValue DateTime(uint64_t rawTicksAndKind) { return Primitive(NrbfPrimitiveType::DateTime, rawTicksAndKind); }
    static NrbfValue Reference(const NrbfObject& object);
    // A link to the object with this id, not yet resolved; the reader resolves every one
    // before it hands a graph out.
    static NrbfValue PendingReference(int32_t id);

    Kind GetKind() const { return kind; }
    bool IsNull() const { return kind == Kind::Null; }
    bool IsPrimitive() const { return kind == Kind::Primitive; }
    bool IsPrimitive(NrbfPrimitiveType type) const { return kind == Kind::Primitive && primitiveType == type; }
    NrbfPrimitiveType PrimitiveType() const { return primitiveType; }
    uint64_t Bits() const { return bits; }
    // The bits read as a signed 64-bit integer (the stored value for signed types).
    int64_t Signed() const { return static_cast<int64_t>(bits); }
    const std::string& Text() const;

    const NrbfObject* Object() const { return object; }
    bool IsPending() const { return kind == Kind::Object && object == nullptr; }
    int32_t PendingId() const { return pendingId; }
    void Resolve(const NrbfObject& target) { object = &target; }
    // The string's text when this links to a string object, else null.
    const std::string* String() const;

private:
    Kind kind = Kind::Null;
    NrbfPrimitiveType primitiveType = NrbfPrimitiveType::None;
    uint64_t bits = 0;
    int32_t pendingId = 0;
    const NrbfObject* object = nullptr;
    // Only Char and Decimal have a text: kept apart, so the many values without one stay small.
    std::shared_ptr<const std::string> text;
};

} // namespace engine
