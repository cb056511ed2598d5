#pragma once
// Writes an NrbfGraph as an MS-NRBF stream that .NET's BinaryFormatter reads back, laid out the
// way BinaryFormatter itself lays it out: header (root id 1), then the root and every object
// it links to, breadth first, each once; MessageEnd.
//  - A class is written with its member types the first time its name and library appear
//    (SystemClassWithMembersAndTypes for the system library, else ClassWithMembersAndTypes,
//    preceded by its BinaryLibrary record); later instances are ClassWithId records that refer
//    to the first one's metadata.
//  - Value types are written inline where they are used, with negative ids; strings inline at
//    their first use; other objects by MemberReference.
//  - Single-dimension arrays: ArraySinglePrimitive / ArraySingleString / ArraySingleObject for
//    those element types, BinaryArray for arrays of classes; null runs as ObjectNullMultiple.
// A graph the stream cannot express (no root, a value that does not fit its declared type, a
// cycle of value types or value types copied inline exponentially often, a multi-dimensional
// array) gives an error instead of bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/serialization/NrbfGraph.h"

namespace engine {

struct NrbfWriteResult {
    std::vector<uint8_t> Bytes;
    std::string Error; // empty on success
    bool Ok() const { return Error.empty(); }
};

class NrbfWriter {
public:
    static NrbfWriteResult Write(const NrbfGraph& graph);
};

} // namespace engine
