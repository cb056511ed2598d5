/*
 * Classifies primitive type codes: whether a raw byte is one, how wide its values are in the
 * stream, and whether their bits are signed.
 */
#include "engine/serialization/NrbfTypes.h"

namespace engine {

bool IsNrbfPrimitiveType(uint8_t code) {
    // Code 4 lies inside the range but has no enumerator, and 0 is None; both are refused.
    return code >= 1 && code <= 16 && code != 4;
}

int NrbfPrimitiveSize(NrbfPrimitiveType type) {
    switch (type) {
    case NrbfPrimitiveType::Boolean:
    case NrbfPrimitiveType::Byte:
    case NrbfPrimitiveType::SByte: return 1;
    case NrbfPrimitiveType::Int16:
    case NrbfPrimitiveType::UInt16: return 2;
    case NrbfPrimitiveType::Int32:
    case NrbfPrimitiveType::UInt32:
    case NrbfPrimitiveType::Single: return 4;
    case NrbfPrimitiveType::Int64:
    case NrbfPrimitiveType::UInt64:
    case NrbfPrimitiveType::Double:
    case NrbfPrimitiveType::TimeSpan:
    case NrbfPrimitiveType::DateTime: return 8;
    // None lands here as well, so a caller must deal with Char and Decimal before treating 0 as an
    // error.
    default: return 0;
    }
}

bool IsNrbfSignedInteger(NrbfPrimitiveType type) {
    switch (type) {
    case NrbfPrimitiveType::SByte:
    case NrbfPrimitiveType::Int16:
    case NrbfPrimitiveType::Int32:
    case NrbfPrimitiveType::Int64:
    case NrbfPrimitiveType::TimeSpan: return true;
    default: return false;
    }
}

} // namespace engine
