/*
 * Builds graph values as a kind plus the fields that kind uses, leaving the others at their
 * defaults, and reads text back out of them. A link starts either with its object or with an id
 * that waits for Resolve.
 */
#include "engine/serialization/NrbfValue.h"

#include "engine/serialization/NrbfObject.h"

namespace engine {

NrbfValue NrbfValue::Primitive(NrbfPrimitiveType type, uint64_t bits) {
    NrbfValue value;
    value.kind = Kind::Primitive;
    value.primitiveType = type;
    value.bits = bits;
    return value;
}

NrbfValue NrbfValue::PrimitiveText(NrbfPrimitiveType type, std::string text) {
    NrbfValue value = Primitive(type, 0);
    value.text = std::make_shared<const std::string>(std::move(text));
    return value;
}

NrbfValue NrbfValue::Int16(int16_t value) {
    // Widening through int64_t copies the sign into the upper bits, so Signed() gives -2 back for
    // -2; going through uint16_t would give 65534.
    return Primitive(NrbfPrimitiveType::Int16, static_cast<uint64_t>(static_cast<int64_t>(value)));
}

NrbfValue NrbfValue::Int32(int32_t value) {
    return Primitive(NrbfPrimitiveType::Int32, static_cast<uint64_t>(static_cast<int64_t>(value)));
}

NrbfValue NrbfValue::Int64(int64_t value) {
    return Primitive(NrbfPrimitiveType::Int64, static_cast<uint64_t>(value));
}

NrbfValue NrbfValue::TimeSpan(int64_t ticks) {
    return Primitive(NrbfPrimitiveType::TimeSpan, static_cast<uint64_t>(ticks));
}

NrbfValue NrbfValue::Reference(const NrbfObject& object) {
    NrbfValue value;
    value.kind = Kind::Object;
    // Only the address is kept, so the object must outlive this value and stay where it is.
    value.object = &object;
    return value;
}

NrbfValue NrbfValue::PendingReference(int32_t id) {
    NrbfValue value;
    value.kind = Kind::Object;
    value.pendingId = id;
    return value;
}

const std::string& NrbfValue::Text() const {
    static const std::string none;
    return text ? *text : none;
}

const std::string* NrbfValue::String() const {
    // A link still pending has no object yet and gives null, as a link to a class or array does.
    if (kind != Kind::Object || object == nullptr || !object->IsString()) return nullptr;
    return &object->Text;
}

} // namespace engine
