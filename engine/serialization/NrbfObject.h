#pragma once
// An object of an MS-NRBF graph: a class instance (name, library, ordered members with their
// declared types), an array (element type, lengths, elements in row-major order) or a string.
// Value types (such as System.Guid) are class instances written inline where they are used.
// Objects are plain records owned by an NrbfGraph; fields that do not apply to a kind stay empty.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serialization/NrbfTypes.h"
#include "engine/serialization/NrbfValue.h"

namespace engine {

enum class NrbfObjectKind : uint8_t { Class, Array, String };

// A member's name and declared type. Every object of a class has the same ones, so they are
// shared: the reader gives all records of one class a single copy (a save's GUIDs are thousands
// of objects of eleven members each).
struct NrbfMemberInfo {
    std::string Name;
    NrbfMemberType Type;
};

struct NrbfMember {
    std::shared_ptr<const NrbfMemberInfo> Info;
    NrbfValue Value;

    const std::string& Name() const { return Info->Name; }
    const NrbfMemberType& Type() const { return Info->Type; }
};

class NrbfObject {
public:
    explicit NrbfObject(NrbfObjectKind kind) : Kind(kind) {}

    NrbfObjectKind Kind;
    int32_t Id = 0; // the id in the stream it was read from; the writer assigns its own

    // Class
    std::string ClassName;
    std::string Library; // empty for the system library (mscorlib)
    bool IsValueType = false;
    std::vector<NrbfMember> Members;

    // Array
    NrbfMemberType ElementType;
    std::vector<int32_t> Lengths; // empty means one dimension of Elements.size()
    std::vector<NrbfValue> Elements;

    // String
    std::string Text;

    bool IsClass() const { return Kind == NrbfObjectKind::Class; }
    bool IsArray() const { return Kind == NrbfObjectKind::Array; }
    bool IsString() const { return Kind == NrbfObjectKind::String; }

    // The first member of that name, or null.
    const NrbfValue* FindMember(std::string_view name) const;
    NrbfObject& AddMember(std::string name, NrbfMemberType type, NrbfValue value);
    // With a name and type shared by other objects of the class.
    NrbfObject& AddMember(std::shared_ptr<const NrbfMemberInfo> info, NrbfValue value);
};

} // namespace engine
