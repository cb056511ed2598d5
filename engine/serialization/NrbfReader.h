#pragma once
// Reads an MS-NRBF stream (as .NET's BinaryFormatter writes it) into an NrbfGraph. Accepts the
// header, class records with and without member types, ClassWithId, strings, references
// (forward ones too), nulls and null runs, every array record, boxed primitives, libraries and
// MessageEnd. Remoting records (method calls and returns) are refused.
//
// The reader is bounded for any input: counts are checked against the bytes left before
// anything is reserved, array elements in all add up to at most the stream's size (plus a
// fixed allowance of 65,536 for runs of nulls), nesting is
// limited, ids must be non-zero and unique, and every reference must name an object of the
// stream. It follows no reference while reading, so cycles in the graph are kept as links.
// Faults come back as an error message with the byte offset; nothing is thrown out of Read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/serialization/NrbfGraph.h"

namespace engine {

// Bounds a caller sets for the files it expects, checked before anything is allocated. The
// defaults leave only the limits that hold for any stream (counts within the bytes left).
struct NrbfLimits {
    size_t MaxStringBytes = SIZE_MAX;   // one string: a name, a text, a type's name
    uint64_t MaxArrayElements = UINT64_MAX; // one array, all its dimensions together
    uint64_t MaxValues = UINT64_MAX;    // the members and elements of all records together
};

struct NrbfReadResult {
    std::optional<NrbfGraph> Graph;
    std::string Error; // empty when Graph is set
};

class NrbfReader {
public:
    static constexpr int MaxDepth = 64;

    static NrbfReadResult Read(std::span<const uint8_t> bytes, const NrbfLimits& limits = {});
};

} // namespace engine
