/*
 * Lays a graph out as a stream by working through a queue that starts with the root. A class
 * instance or array met as a link gets an id and a reference at once and its own record later, a
 * string is written where it is first met, and a value type is copied into place. Ids, libraries
 * and class layouts already written are remembered, so repeats shrink to short records. Each must
 * be registered before anything refers to it, which fixes the order of many steps here. A failure
 * throws up to Write, which turns it into an error message.
 */
#include "engine/serialization/NrbfWriter.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <utility>

#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfRecordWriter.h"

namespace engine {
namespace {

class Emitter {
public:
    std::vector<uint8_t> Run(const NrbfGraph& graph) {
        const NrbfObject* root = graph.Root();
        if (root == nullptr) Fail("the graph has no root");
        // The allowance grows with the graph: 10 objects permit 1104 inline copies before
        // WriteInline gives up.
        inlineBudget = 8 * graph.Objects().size() + 1024;
        int32_t rootId = AssignId(*root);
        records.Header(rootId);
        queue.push_back(root);
        while (!queue.empty()) {
            const NrbfObject* next = queue.front();
            queue.pop_front();
            // An object is queued only after AssignId, so the lookup finds its id.
            WriteObject(*next, ids.at(next));
        }
        records.MessageEnd();
        // out is a member, so without the move it would be copied. The move leaves the Emitter
        // spent; it serves one Run.
        return std::move(out);
    }

private:
    [[noreturn]] static void Fail(std::string message) { throw NrbfWriteError{std::move(message)}; }

    // --- ids ---------------------------------------------------------------------------

    int32_t AssignId(const NrbfObject& object) {
        // Objects, libraries and inline copies draw on the same counter, so no number is handed
        // out twice.
        int32_t id = nextId++;
        ids.emplace(&object, id);
        return id;
    }

    // On first sight this writes the library's record at the current position in the stream, so a
    // caller must have the id before it starts the record that uses it.
    int32_t LibraryId(const std::string& name) {
        auto found = libraryIds.find(name);
        if (found != libraryIds.end()) return found->second;
        int32_t id = nextId++;
        libraryIds.emplace(name, id);
        records.BinaryLibrary(id, name);
        return id;
    }

    // --- objects -----------------------------------------------------------------------

    void WriteObject(const NrbfObject& object, int32_t id) {
        switch (object.Kind) {
        case NrbfObjectKind::String: records.BinaryObjectString(id, object.Text); break;
        case NrbfObjectKind::Class: WriteClass(object, id); break;
        case NrbfObjectKind::Array: WriteArray(object, id); break;
        }
    }

    // The first record written for a class; graphs hold few classes, so a list will do.
    struct Metadata {
        const NrbfObject* First;
        int32_t Id;
    };

    // The result points into the metadata vector and is good only until another class is added.
    const Metadata* FindMetadata(const NrbfObject& object) const {
        for (const Metadata& known : metadata)
            if (known.First->ClassName == object.ClassName && known.First->Library == object.Library) return &known;
        return nullptr;
    }

    void WriteClass(const NrbfObject& object, int32_t id) {
        if (const Metadata* known = FindMetadata(object)) {
            if (known->First->Members.size() != object.Members.size())
                Fail("class " + object.ClassName + " appears with different members");
            records.ClassWithId(id, known->Id);
        } else {
            WriteClassWithMembersAndTypes(object, id);
            // Registered before the member values are written, so a value of the same class nested
            // among them can already use the short ClassWithId form.
            metadata.push_back({&object, id});
        }
        for (const NrbfMember& member : object.Members) WriteMemberValue(object, member);
    }

    void WriteClassWithMembersAndTypes(const NrbfObject& object, int32_t id) {
        // Libraries come before the record that names them.
        std::vector<NrbfRecordWriter::Member> members;
        members.reserve(object.Members.size());
        for (const NrbfMember& member : object.Members)
            members.push_back({member.Name(), &member.Type(),
                               member.Type().Binary == NrbfBinaryType::Class ? LibraryId(member.Type().Library) : 0});
        // An empty library name marks a system class, whose record carries no library id.
        bool system = object.Library.empty();
        int32_t libraryId = system ? 0 : LibraryId(object.Library);
        records.ClassWithMembersAndTypes(id, object.ClassName, members, system, libraryId);
    }

    void WriteMemberValue(const NrbfObject& owner, const NrbfMember& member) {
        if (member.Type().Binary != NrbfBinaryType::Primitive) {
            WriteValueRecord(member.Value);
            return;
        }
        // A declared primitive goes out as bare bytes with no record type in front, so a value of
        // another type could shift everything that follows it.
        if (!member.Value.IsPrimitive(member.Type().Primitive))
            Fail("member " + owner.ClassName + "." + member.Name() + " does not hold its declared primitive type");
        records.Primitive(member.Value);
    }

    void WriteValueRecord(const NrbfValue& value) {
        switch (value.GetKind()) {
        case NrbfValue::Kind::Null: records.ObjectNull(); return;
        case NrbfValue::Kind::Primitive: records.MemberPrimitiveTyped(value); return;
        case NrbfValue::Kind::Object: break;
        }
        const NrbfObject* object = value.Object();
        if (object == nullptr) Fail("an unresolved reference");
        // Checking ids first keeps a shared object shared and ends cycles: the second link to an
        // object becomes a reference instead of another record.
        if (auto known = ids.find(object); known != ids.end()) {
            records.MemberReference(known->second);
        } else if (object->IsString()) {
            // The string's own record stands in for the first reference to it; later links find
            // the id assigned here.
            WriteObject(*object, AssignId(*object));
        } else if (object->IsClass() && object->IsValueType) {
            WriteInline(*object);
        } else {
            // The reference points forward to a record still to come. Taking the id now also keeps
            // a second link from queueing the object again.
            int32_t id = AssignId(*object);
            queue.push_back(object);
            records.MemberReference(id);
        }
    }

    // Value types have no identity: each use is a fresh inline copy with a negative id.
    void WriteInline(const NrbfObject& object) {
        // Inline copies are not entered in ids, so the lookup there cannot stop a cycle of value
        // types; the stack of copies still being written does.
        if (std::find(inlineStack.begin(), inlineStack.end(), &object) != inlineStack.end())
            Fail("value type " + object.ClassName + " contains itself");
        // With MaxDepth at 64, at most 63 copies can be open at once. The bound comes from the
        // reader so that the two limits move together.
        if (inlineStack.size() >= NrbfReader::MaxDepth - 1) Fail("value types are nested too deeply");
        // Value types that link to one another several times over would be copied
        // exponentially often; a well-formed graph copies each a few times at most.
        if (inlineBudget-- == 0) Fail("value types are copied inline too often");
        inlineStack.push_back(&object);
        // This recurses through WriteClass and its members back to WriteInline. If this copy is
        // the first of its class, its negative id becomes the metadata id that later ClassWithId
        // records name.
        WriteClass(object, -(nextId++));
        inlineStack.pop_back();
    }

    // --- arrays ------------------------------------------------------------------------

    void WriteArray(const NrbfObject& array, int32_t id) {
        if (array.Lengths.size() > 1) Fail("only single-dimension arrays can be written");
        // Lengths may be left empty, and then the element count alone decides. A negative length
        // turns into a huge size_t and fails the comparison.
        if (!array.Lengths.empty() && static_cast<size_t>(array.Lengths[0]) != array.Elements.size())
            Fail("array length does not match its elements");
        if (array.Elements.size() > 0x7fffffff) Fail("array too long");
        int32_t length = static_cast<int32_t>(array.Elements.size());
        const NrbfMemberType& type = array.ElementType;
        switch (type.Binary) {
        case NrbfBinaryType::Primitive:
            records.ArraySinglePrimitive(id, length, type);
            for (const NrbfValue& element : array.Elements) {
                // Elements are packed with no record types between them, so each one must match
                // the type declared once for the array.
                if (!element.IsPrimitive(type.Primitive)) Fail("array element does not hold the array's primitive type");
                records.Primitive(element);
            }
            return;
        case NrbfBinaryType::String:
        case NrbfBinaryType::Object:
            records.ArraySingle(type.Binary == NrbfBinaryType::String ? NrbfRecordType::ArraySingleString
                                                                      : NrbfRecordType::ArraySingleObject,
                                id, length);
            break;
        default:
            // LibraryId runs while the arguments are evaluated, so a new library's record is
            // complete before BinaryArray writes its first byte.
            records.BinaryArray(id, length, type, type.Binary == NrbfBinaryType::Class ? LibraryId(type.Library) : 0);
            break;
        }
        WriteElementRecords(array.Elements);
    }

    // Consecutive nulls are folded into one record: null, null, x gives NullRun(2) and then one
    // value record. Null members of a class do not pass through here and are written singly.
    void WriteElementRecords(const std::vector<NrbfValue>& elements) {
        for (size_t i = 0; i < elements.size();) {
            size_t run = 0;
            while (i + run < elements.size() && elements[i + run].IsNull()) ++run;
            if (run == 0) {
                WriteValueRecord(elements[i++]);
                continue;
            }
            records.NullRun(run);
            i += run;
        }
    }

    std::vector<uint8_t> out;
    NrbfRecordWriter records{out};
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
        // Bytes is assigned only once Run has returned, so a failure leaves none of the partial
        // output in the result. Exceptions other than NrbfWriteError, such as a failed allocation,
        // pass on to the caller.
        result.Bytes = Emitter().Run(graph);
    } catch (const NrbfWriteError& error) {
        result.Error = error.Message;
    }
    return result;
}

} // namespace engine
