#include "engine/serialization/NrbfWriter.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <utility>

#include "engine/serialization/NrbfReader.h"

namespace engine {
namespace {

struct WriteError {
    std::string Message;
};

class Emitter {
public:
    std::vector<uint8_t> Run(const NrbfGraph& graph) {
        const NrbfObject* root = graph.Root();
        if (root == nullptr) Fail("the graph has no root");
        inlineBudget = 8 * graph.Objects().size() + 1024;
        int32_t rootId = AssignId(*root);
        WriteHeader(rootId);
        queue.push_back(root);
        while (!queue.empty()) {
            const NrbfObject* next = queue.front();
            queue.pop_front();
            WriteObject(*next, ids.at(next));
        }
        WriteRecordType(NrbfRecordType::MessageEnd);
        return std::move(out);
    }

private:
    [[noreturn]] static void Fail(std::string message) { throw WriteError{std::move(message)}; }

    // --- bytes -------------------------------------------------------------------------

    void WriteByte(uint8_t value) { out.push_back(value); }
    void WriteRecordType(NrbfRecordType type) { WriteByte(static_cast<uint8_t>(type)); }

    void WriteLittleEndian(uint64_t value, int size) {
        for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    void WriteInt32(int32_t value) { WriteLittleEndian(static_cast<uint32_t>(value), 4); }

    void WriteString(const std::string& text) {
        if (text.size() > 0x7fffffff) Fail("string too long");
        uint32_t length = static_cast<uint32_t>(text.size());
        do {
            uint8_t part = length & 0x7f;
            length >>= 7;
            WriteByte(length ? part | 0x80 : part);
        } while (length);
        out.insert(out.end(), text.begin(), text.end());
    }

    void WriteHeader(int32_t rootId) {
        WriteRecordType(NrbfRecordType::SerializedStreamHeader);
        WriteInt32(rootId);
        WriteInt32(-1);
        WriteInt32(1);
        WriteInt32(0);
    }

    // --- ids ---------------------------------------------------------------------------

    int32_t AssignId(const NrbfObject& object) {
        int32_t id = nextId++;
        ids.emplace(&object, id);
        return id;
    }

    int32_t LibraryId(const std::string& name) {
        auto found = libraryIds.find(name);
        if (found != libraryIds.end()) return found->second;
        int32_t id = nextId++;
        libraryIds.emplace(name, id);
        WriteRecordType(NrbfRecordType::BinaryLibrary);
        WriteInt32(id);
        WriteString(name);
        return id;
    }

    // --- objects -----------------------------------------------------------------------

    void WriteObject(const NrbfObject& object, int32_t id) {
        switch (object.Kind) {
        case NrbfObjectKind::String:
            WriteRecordType(NrbfRecordType::BinaryObjectString);
            WriteInt32(id);
            WriteString(object.Text);
            break;
        case NrbfObjectKind::Class: WriteClass(object, id); break;
        case NrbfObjectKind::Array: WriteArray(object, id); break;
        }
    }

    // The first record written for a class; graphs hold few classes, so a list will do.
    struct Metadata {
        const NrbfObject* First;
        int32_t Id;
    };

    const Metadata* FindMetadata(const NrbfObject& object) const {
        for (const Metadata& known : metadata)
            if (known.First->ClassName == object.ClassName && known.First->Library == object.Library) return &known;
        return nullptr;
    }

    void WriteClass(const NrbfObject& object, int32_t id) {
        if (const Metadata* known = FindMetadata(object)) {
            if (known->First->Members.size() != object.Members.size())
                Fail("class " + object.ClassName + " appears with different members");
            WriteRecordType(NrbfRecordType::ClassWithId);
            WriteInt32(id);
            WriteInt32(known->Id);
        } else {
            WriteClassWithMembersAndTypes(object, id);
            metadata.push_back({&object, id});
        }
        for (const NrbfMember& member : object.Members) WriteMemberValue(object, member);
    }

    void WriteClassWithMembersAndTypes(const NrbfObject& object, int32_t id) {
        // Libraries come before the record that names them.
        std::vector<int32_t> memberLibraries;
        for (const NrbfMember& member : object.Members)
            memberLibraries.push_back(member.Type().Binary == NrbfBinaryType::Class ? LibraryId(member.Type().Library) : 0);
        bool system = object.Library.empty();
        int32_t libraryId = system ? 0 : LibraryId(object.Library);

        WriteRecordType(system ? NrbfRecordType::SystemClassWithMembersAndTypes : NrbfRecordType::ClassWithMembersAndTypes);
        WriteInt32(id);
        WriteString(object.ClassName);
        WriteInt32(static_cast<int32_t>(object.Members.size()));
        for (const NrbfMember& member : object.Members) WriteString(member.Name());
        for (const NrbfMember& member : object.Members) WriteByte(static_cast<uint8_t>(member.Type().Binary));
        for (size_t i = 0; i < object.Members.size(); ++i) WriteAdditionalTypeInfo(object.Members[i].Type(), memberLibraries[i]);
        if (!system) WriteInt32(libraryId);
    }

    void WriteAdditionalTypeInfo(const NrbfMemberType& type, int32_t libraryId) {
        switch (type.Binary) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
            if (!IsNrbfPrimitiveType(static_cast<uint8_t>(type.Primitive))) Fail("a primitive member without a primitive type");
            WriteByte(static_cast<uint8_t>(type.Primitive));
            break;
        case NrbfBinaryType::SystemClass: WriteString(type.ClassName); break;
        case NrbfBinaryType::Class:
            WriteString(type.ClassName);
            WriteInt32(libraryId);
            break;
        default: break;
        }
    }

    void WriteMemberValue(const NrbfObject& owner, const NrbfMember& member) {
        if (member.Type().Binary != NrbfBinaryType::Primitive) {
            WriteValueRecord(member.Value);
            return;
        }
        if (!member.Value.IsPrimitive(member.Type().Primitive))
            Fail("member " + owner.ClassName + "." + member.Name() + " does not hold its declared primitive type");
        WritePrimitive(member.Value);
    }

    void WritePrimitive(const NrbfValue& value) {
        switch (value.PrimitiveType()) {
        case NrbfPrimitiveType::Char:
            if (value.Text().empty() || value.Text().size() > 4) Fail("a Char value must be one UTF-8 character");
            out.insert(out.end(), value.Text().begin(), value.Text().end());
            return;
        case NrbfPrimitiveType::Decimal: WriteString(value.Text()); return;
        default: break;
        }
        int size = NrbfPrimitiveSize(value.PrimitiveType());
        if (size == 0) Fail("a value of unknown primitive type");
        WriteLittleEndian(value.Bits(), size);
    }

    void WriteValueRecord(const NrbfValue& value) {
        switch (value.GetKind()) {
        case NrbfValue::Kind::Null: WriteRecordType(NrbfRecordType::ObjectNull); return;
        case NrbfValue::Kind::Primitive:
            WriteRecordType(NrbfRecordType::MemberPrimitiveTyped);
            WriteByte(static_cast<uint8_t>(value.PrimitiveType()));
            WritePrimitive(value);
            return;
        case NrbfValue::Kind::Object: break;
        }
        const NrbfObject* object = value.Object();
        if (object == nullptr) Fail("an unresolved reference");
        if (auto known = ids.find(object); known != ids.end()) {
            WriteRecordType(NrbfRecordType::MemberReference);
            WriteInt32(known->second);
        } else if (object->IsString()) {
            WriteObject(*object, AssignId(*object));
        } else if (object->IsClass() && object->IsValueType) {
            WriteInline(*object);
        } else {
            int32_t id = AssignId(*object);
            queue.push_back(object);
            WriteRecordType(NrbfRecordType::MemberReference);
            WriteInt32(id);
        }
    }

    // Value types have no identity: each use is a fresh inline copy with a negative id.
    void WriteInline(const NrbfObject& object) {
        if (std::find(inlineStack.begin(), inlineStack.end(), &object) != inlineStack.end())
            Fail("value type " + object.ClassName + " contains itself");
        if (inlineStack.size() >= NrbfReader::MaxDepth - 1) Fail("value types are nested too deeply");
        // Value types that link to one another several times over would be copied
        // exponentially often; a well-formed graph copies each a few times at most.
        if (inlineBudget-- == 0) Fail("value types are copied inline too often");
        inlineStack.push_back(&object);
        WriteClass(object, -(nextId++));
        inlineStack.pop_back();
    }

    // --- arrays ------------------------------------------------------------------------

    void WriteArray(const NrbfObject& array, int32_t id) {
        if (array.Lengths.size() > 1) Fail("only single-dimension arrays can be written");
        if (!array.Lengths.empty() && static_cast<size_t>(array.Lengths[0]) != array.Elements.size())
            Fail("array length does not match its elements");
        if (array.Elements.size() > 0x7fffffff) Fail("array too long");
        int32_t length = static_cast<int32_t>(array.Elements.size());
        const NrbfMemberType& type = array.ElementType;
        switch (type.Binary) {
        case NrbfBinaryType::Primitive:
            WriteRecordType(NrbfRecordType::ArraySinglePrimitive);
            WriteInt32(id);
            WriteInt32(length);
            WriteAdditionalTypeInfo(type, 0);
            for (const NrbfValue& element : array.Elements) {
                if (!element.IsPrimitive(type.Primitive)) Fail("array element does not hold the array's primitive type");
                WritePrimitive(element);
            }
            return;
        case NrbfBinaryType::String:
        case NrbfBinaryType::Object:
            WriteRecordType(type.Binary == NrbfBinaryType::String ? NrbfRecordType::ArraySingleString
                                                                  : NrbfRecordType::ArraySingleObject);
            WriteInt32(id);
            WriteInt32(length);
            break;
        default: {
            int32_t libraryId = type.Binary == NrbfBinaryType::Class ? LibraryId(type.Library) : 0;
            WriteRecordType(NrbfRecordType::BinaryArray);
            WriteInt32(id);
            WriteByte(0); // single dimension, zero-based
            WriteInt32(1);
            WriteInt32(length);
            WriteByte(static_cast<uint8_t>(type.Binary));
            WriteAdditionalTypeInfo(type, libraryId);
            break;
        }
        }
        WriteElementRecords(array.Elements);
    }

    void WriteElementRecords(const std::vector<NrbfValue>& elements) {
        for (size_t i = 0; i < elements.size();) {
            size_t run = 0;
            while (i + run < elements.size() && elements[i + run].IsNull()) ++run;
            if (run == 0) {
                WriteValueRecord(elements[i++]);
                continue;
            }
            WriteNullRun(run);
            i += run;
        }
    }

    void WriteNullRun(size_t run) {
        if (run == 1) {
            WriteRecordType(NrbfRecordType::ObjectNull);
        } else if (run < 256) {
            WriteRecordType(NrbfRecordType::ObjectNullMultiple256);
            WriteByte(static_cast<uint8_t>(run));
        } else {
            WriteRecordType(NrbfRecordType::ObjectNullMultiple);
            WriteInt32(static_cast<int32_t>(run));
        }
    }

    std::vector<uint8_t> out;
    int32_t nextId = 1;
    std::unordered_map<const NrbfObject*, int32_t> ids;
    std::unordered_map<std::string, int32_t> libraryIds;
    std::vector<Metadata> metadata;
    std::deque<const NrbfObject*> queue;
    std::vector<const NrbfObject*> inlineStack;
    size_t inlineBudget = 0;
};

} // namespace

NrbfWriteResult NrbfWriter::Write(const NrbfGraph& graph) {
    NrbfWriteResult result;
    try {
        result.Bytes = Emitter().Run(graph);
    } catch (const WriteError& error) {
        result.Error = error.Message;
    }
    return result;
}

} // namespace engine
