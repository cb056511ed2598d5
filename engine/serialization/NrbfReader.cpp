/*
 * Turns a byte stream into an object graph in one forward pass, then links it. Parse reads the
 * header and the top-level records up to the end mark; objects nest, so the class and array
 * readers call ReadValueRecord, which calls ReadObjectRecord again for an object written in place.
 * References by id stay pending during the pass and are bound by ResolveReferences, since a target
 * may come later. Counts of members and elements are checked against the stream and the budgets
 * before memory is reserved for them. A fault throws ParseError, which NrbfReader::Read turns into
 * the result's Error text.
 */
#include "engine/serialization/NrbfReader.h"

#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

namespace engine {
namespace {
// The records that make an object (as opposed to libraries, references, nulls and the end).
bool IsObjectRecord(NrbfRecordType type) {
    // A type listed here also needs a case in ReadObjectRecordBody, which fails on one it does not
    // know.
    switch (type) {
    case NrbfRecordType::ClassWithId:
    case NrbfRecordType::SystemClassWithMembers:
    case NrbfRecordType::ClassWithMembers:
    case NrbfRecordType::SystemClassWithMembersAndTypes:
    case NrbfRecordType::ClassWithMembersAndTypes:
    case NrbfRecordType::BinaryObjectString:
    case NrbfRecordType::BinaryArray:
    case NrbfRecordType::ArraySinglePrimitive:
    case NrbfRecordType::ArraySingleObject:
    case NrbfRecordType::ArraySingleString: return true;
    default: return false;
    }
}


// Elements that null runs may add beyond one per byte of the stream, over all arrays.
constexpr uint64_t SparseElementAllowance = 65'536;

// Thrown for bad input and caught in NrbfReader::Read; Message is the finished text, with the
// offset and place where they apply.
struct ParseError {
    std::string Message;
};

// Member names and types of a class record, shared by later ClassWithId records.
struct ClassLayout {
    std::string Name;
    std::string Library;
    std::vector<std::shared_ptr<const NrbfMemberInfo>> Members; // as a record without types: Object
};

// Holds the state of one parse. Parse() moves the objects out at its end, so an instance serves a
// single stream.
class Parser {
public:
    // Each byte of the stream pays for one element, plus the allowance: 1,000 bytes give an
    // element budget of 66,536.
    Parser(std::span<const uint8_t> bytes, const NrbfLimits& limits)
        : bytes(bytes), limits(limits), elementBudget(bytes.size() + SparseElementAllowance), valueBudget(limits.MaxValues) {}

    NrbfGraph Parse() {
        int32_t rootId = ReadHeader();
        ReadTopLevelRecords();
        ResolveReferences();
        // The header names the root before any object is read, so it can be looked up only now.
        // Its pointer stays good below, because moving the vector moves the owning pointers and
        // not the objects.
        auto root = objectsById.find(rootId);
        if (root == objectsById.end()) Fail("the root object " + std::to_string(rootId) + " is not in the stream");
        return NrbfGraph(std::move(objects), root->second);
    }

    size_t Offset() const { return position; }

private:
    // --- bytes -------------------------------------------------------------------------

    [[noreturn]] void Fail(const std::string& message) const {
        // The text is built before the stack unwinds, while the ScopedPlace guards still hold
        // their entries.
        throw ParseError{message + " (at byte " + std::to_string(position) + Where() + ")"};
    }

    // The records and fields being read, outermost first, so a fault names its place: "in
    // object 1 PlayerData, member History, array 3, length".
    class ScopedPlace {
    public:
        // Guards must end in the reverse order of their start, since the destructor drops
        // whichever entry is last; keep them as local variables.
        ScopedPlace(Parser& parser, std::string place) : places(parser.places) { places.push_back(std::move(place)); }
        ~ScopedPlace() { places.pop_back(); }
        ScopedPlace(const ScopedPlace&) = delete;
        ScopedPlace& operator=(const ScopedPlace&) = delete;

    private:
        std::vector<std::string>& places;
    };

    std::string Where() const {
        std::string where;
        for (const std::string& place : places) where += (where.empty() ? ", in " : ", ") + place;
        return where;
    }

    // The position advances only after a check that enough bytes are left, so it stays at or below
    // the size and this cannot wrap.
    size_t Remaining() const { return bytes.size() - position; }

    // Compares with what is left instead of adding to the position, so a huge count cannot
    // overflow the test.
    void Need(size_t count) const {
        if (count > Remaining())
            throw ParseError{"the stream ends early (at byte " + std::to_string(bytes.size()) + Where() + ")"};
    }

    uint8_t ReadByte() {
        Need(1);
        return bytes[position++];
    }

    uint64_t ReadLittleEndian(int size) {
        Need(size);
        uint64_t value = 0;
        // The first byte is the lowest: 2c 01 gives 0x2c | 0x01 << 8 = 300.
        for (int i = 0; i < size; ++i) value |= static_cast<uint64_t>(bytes[position + i]) << (8 * i);
        position += size;
        return value;
    }

    int32_t ReadInt32() { return static_cast<int32_t>(static_cast<uint32_t>(ReadLittleEndian(4))); }

    int32_t ReadCount(const char* what) {
        int32_t count = ReadInt32();
        if (count < 0) Fail(std::string("negative ") + what);
        return count;
    }

    // LengthPrefixedString: a 7-bit encoded length of at most five bytes, then UTF-8.
    std::string ReadString() {
        // Each byte gives seven bits, lowest first, and its top bit says that more follow: ac 02
        // gives 0x2c | 2 << 7 = 44 + 256 = 300.
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) Fail("string length takes more than five bytes");
            uint8_t part = ReadByte();
            // The fifth byte starts at bit 28, so only its low three bits fit a non-negative
            // int32. The test refuses a continuation bit there as well, and the largest length is
            // 0x7fffffff.
            if (shift == 28 && part > 0x07) Fail("string length is out of range");
            length |= static_cast<uint32_t>(part & 0x7f) << shift;
            if ((part & 0x80) == 0) break;
        }
        // Both checks come before the copy, so a false length costs no memory.
        Need(length);
        if (length > limits.MaxStringBytes)
            Fail("string of " + std::to_string(length) + " bytes is longer than the " + std::to_string(limits.MaxStringBytes) +
                 " allowed");
        std::string text(reinterpret_cast<const char*>(bytes.data() + position), length);
        position += length;
        return text;
    }

    // --- records -----------------------------------------------------------------------

    int32_t ReadHeader() {
        if (bytes.empty()) Fail("the stream is empty");
        // Tested before the position moves, so the fault reports byte 0.
        if (bytes[0] != static_cast<uint8_t>(NrbfRecordType::SerializedStreamHeader))
            Fail("the stream does not start with a serialization header");
        ++position;
        int32_t rootId = ReadInt32();
        ReadInt32(); // header id, unused by object graphs
        int32_t major = ReadInt32();
        int32_t minor = ReadInt32();
        if (major != 1 || minor != 0)
            Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        return rootId;
    }

    // Bytes after the end mark are left unread, and a stream without the mark fails in ReadByte.
    // The returned objects are ignored here because NewObject has already stored them.
    void ReadTopLevelRecords() {
        for (;;) {
            size_t start = position;
            auto type = static_cast<NrbfRecordType>(ReadByte());
            switch (type) {
            case NrbfRecordType::MessageEnd: return;
            case NrbfRecordType::BinaryLibrary: ReadLibrary(); break;
            default:
                if (IsObjectRecord(type)) {
                    ReadObjectRecord(type);
                    break;
                }
                // Steps back so that the fault gives the offset of the type byte.
                position = start;
                Fail("unexpected record type " + std::to_string(static_cast<int>(type)) + " between objects");
            }
        }
    }

    void ReadLibrary() {
        int32_t id = ReadInt32();
        std::string name = ReadString();
        if (id == 0) Fail("library id 0");
        if (!libraries.emplace(id, std::move(name)).second) Fail("library id " + std::to_string(id) + " used twice");
    }

    // The lookup happens while the naming record is read, so a library record must come before its
    // first use.
    const std::string& LibraryName(int32_t id) {
        auto found = libraries.find(id);
        if (found == libraries.end()) Fail("unknown library id " + std::to_string(id));
        return found->second;
    }

    // Counts objects written inside one another, which bounds the recursion and so the stack. A
    // fault leaves depth raised, which does not matter because the parse ends there.
    NrbfObject& ReadObjectRecord(NrbfRecordType type) {
        if (++depth > NrbfReader::MaxDepth) Fail("objects are nested too deeply");
        NrbfObject& object = ReadObjectRecordBody(type);
        --depth;
        return object;
    }

    NrbfObject& ReadObjectRecordBody(NrbfRecordType type) {
        switch (type) {
        case NrbfRecordType::ClassWithId: return ReadClassWithId();
        case NrbfRecordType::SystemClassWithMembers: return ReadClass(false, false);
        case NrbfRecordType::ClassWithMembers: return ReadClass(false, true);
        case NrbfRecordType::SystemClassWithMembersAndTypes: return ReadClass(true, false);
        case NrbfRecordType::ClassWithMembersAndTypes: return ReadClass(true, true);
        case NrbfRecordType::BinaryObjectString: return ReadStringObject();
        case NrbfRecordType::BinaryArray: return ReadBinaryArray();
        case NrbfRecordType::ArraySinglePrimitive: return ReadArraySinglePrimitive();
        case NrbfRecordType::ArraySingleObject: return ReadArraySingle(NrbfMemberType::Object());
        case NrbfRecordType::ArraySingleString: return ReadArraySingle(NrbfMemberType::String());
        default: Fail("not an object record");
        }
    }

    // Classes and arrays are registered before their contents are read, so an outer object
    // precedes its inner ones in the list. The reference stays valid while nested objects are
    // added, since the vector holds only pointers.
    NrbfObject& NewObject(NrbfObjectKind kind, int32_t id) {
        if (id == 0) Fail("object id 0");
        auto object = std::make_unique<NrbfObject>(kind);
        object->Id = id;
        if (!objectsById.emplace(id, object.get()).second) Fail("object id " + std::to_string(id) + " used twice");
        objects.push_back(std::move(object));
        return *objects.back();
    }

    NrbfObject& ReadStringObject() {
        int32_t id = ReadInt32();
        ScopedPlace place(*this, "string " + std::to_string(id));
        std::string text = ReadString();
        NrbfObject& object = NewObject(NrbfObjectKind::String, id);
        object.Text = std::move(text);
        return object;
    }

    // --- classes -----------------------------------------------------------------------

    NrbfObject& ReadClass(bool withTypes, bool withLibrary) {
        auto layout = std::make_shared<ClassLayout>();
        int32_t id = ReadInt32();
        layout->Name = ReadString();
        ScopedPlace place(*this, "object " + std::to_string(id) + " " + layout->Name);
        int32_t memberCount = ReadCount("member count");
        // Each name takes at least its length byte, so a count above the bytes left must be false;
        // it is refused before the vectors are sized.
        if (static_cast<size_t>(memberCount) > Remaining()) Fail("member count larger than the stream");
        ClaimValues(static_cast<uint64_t>(memberCount), "members");
        std::vector<std::string> names;
        names.reserve(memberCount);
        for (int32_t i = 0; i < memberCount; ++i) names.push_back(ReadString());
        std::vector<NrbfMemberType> types =
            withTypes ? ReadMemberTypes(memberCount) : std::vector<NrbfMemberType>(memberCount, NrbfMemberType::Object());
        layout->Members.reserve(memberCount);
        for (int32_t i = 0; i < memberCount; ++i)
            layout->Members.push_back(std::make_shared<const NrbfMemberInfo>(NrbfMemberInfo{std::move(names[i]), std::move(types[i])}));
        if (withLibrary) layout->Library = LibraryName(ReadInt32());
        // Stored before the values are read, because a member may itself hold a ClassWithId record
        // that uses this layout.
        if (!layouts.emplace(id, layout).second) Fail("object id " + std::to_string(id) + " used twice");
        return ReadClassValues(id, layout);
    }

    NrbfObject& ReadClassWithId() {
        int32_t id = ReadInt32();
        int32_t metadataId = ReadInt32();
        auto found = layouts.find(metadataId);
        if (found == layouts.end()) Fail("class record refers to unknown metadata " + std::to_string(metadataId));
        // A copy of the pointer, since nested records may add layouts and a rehash of the map
        // would invalidate the iterator.
        std::shared_ptr<const ClassLayout> layout = found->second;
        ScopedPlace place(*this, "object " + std::to_string(id) + " " + layout->Name);
        // The layout is shared but the values are not, so each object claims its own: ten objects
        // of eleven members take 110 from the value budget.
        ClaimValues(layout->Members.size(), "members");
        return ReadClassValues(id, layout);
    }

    std::vector<NrbfMemberType> ReadMemberTypes(int32_t count) {
        std::vector<NrbfMemberType> types(count);
        // The codes of all members come first, then the extra data of those that have some, in the
        // same order; hence two loops.
        for (NrbfMemberType& type : types) {
            uint8_t code = ReadByte();
            if (code > static_cast<uint8_t>(NrbfBinaryType::PrimitiveArray))
                Fail("unknown member type " + std::to_string(code));
            type.Binary = static_cast<NrbfBinaryType>(code);
        }
        for (NrbfMemberType& type : types) ReadAdditionalTypeInfo(type);
        return types;
    }

    // Only these kinds are followed by extra data. Reading too much or too little here would shift
    // everything after it.
    void ReadAdditionalTypeInfo(NrbfMemberType& type) {
        switch (type.Binary) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray: type.Primitive = ReadPrimitiveType(); break;
        case NrbfBinaryType::SystemClass: type.ClassName = ReadString(); break;
        case NrbfBinaryType::Class:
            type.ClassName = ReadString();
            type.Library = LibraryName(ReadInt32());
            break;
        default: break;
        }
    }

    NrbfPrimitiveType ReadPrimitiveType() {
        uint8_t code = ReadByte();
        if (!IsNrbfPrimitiveType(code)) Fail("unknown primitive type " + std::to_string(code));
        return static_cast<NrbfPrimitiveType>(code);
    }

    NrbfObject& ReadClassValues(int32_t id, const std::shared_ptr<const ClassLayout>& layout) {
        NrbfObject& object = NewObject(NrbfObjectKind::Class, id);
        object.ClassName = layout->Name;
        object.Library = layout->Library;
        // A negative id marks a value type: -5 sets the flag, 5 does not.
        object.IsValueType = id < 0;
        object.Members.reserve(layout->Members.size());
        for (const std::shared_ptr<const NrbfMemberInfo>& member : layout->Members) {
            ScopedPlace place(*this, "member " + member->Name);
            const NrbfMemberType& type = member->Type;
            // A primitive member is bare bytes, its type known from the layout; any other value
            // starts with a record type byte.
            NrbfValue value = type.Binary == NrbfBinaryType::Primitive ? ReadPrimitive(type.Primitive)
                                                                       : ReadMemberValue();
            object.Members.push_back({member, std::move(value)});
        }
        return object;
    }

    // --- values ------------------------------------------------------------------------

    NrbfValue ReadPrimitive(NrbfPrimitiveType type) {
        // Char and Decimal vary in length and are kept as text, and any nonzero byte is a true
        // Boolean. The other types are read below as fixed-width bits.
        switch (type) {
        case NrbfPrimitiveType::Boolean: return NrbfValue::Boolean(ReadByte() != 0);
        case NrbfPrimitiveType::Char: return NrbfValue::PrimitiveText(type, ReadUtf8Char());
        case NrbfPrimitiveType::Decimal: return NrbfValue::PrimitiveText(type, ReadString());
        default: break;
        }
        int size = NrbfPrimitiveSize(type);
        if (size == 0) Fail("unknown primitive type");
        uint64_t bits = ReadLittleEndian(size);
        // Copies the sign bit into the unused high bits, so that the 64-bit value equals the
        // narrow one. For a 16-bit fffe, signBit is 0x8000, the mask is ~0xffff, and the result is
        // -2. Eight-byte values already fill all the bits.
        if (IsNrbfSignedInteger(type) && size < 8) {
            uint64_t signBit = uint64_t{1} << (size * 8 - 1);
            if (bits & signBit) bits |= ~((signBit << 1) - 1);
        }
        return NrbfValue::Primitive(type, bits);
    }

    std::string ReadUtf8Char() {
        uint8_t lead = ReadByte();
        // The high bits of the lead byte tell how many bytes follow: c3 is 110xxxxx, so one more
        // is read and c3 a9 becomes a text of two bytes. A lone continuation byte such as a9 gives
        // -1.
        int extra = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2 : (lead & 0xf8) == 0xf0 ? 3 : -1;
        if (extra < 0) Fail("bad UTF-8 character");
        std::string text(1, static_cast<char>(lead));
        for (int i = 0; i < extra; ++i) {
            uint8_t next = ReadByte();
            if ((next & 0xc0) != 0x80) Fail("bad UTF-8 character");
            text.push_back(static_cast<char>(next));
        }
        return text;
    }

    // A member value given as a record. Null runs belong to arrays only.
    NrbfValue ReadMemberValue() {
        int32_t nulls = 0;
        NrbfValue value = ReadValueRecord(nulls);
        // A run of one is refused too, as it also sets nulls above zero.
        if (nulls > 0) Fail("a run of nulls outside an array");
        return value;
    }

    // Reads one value record; a run of nulls sets `nullRun` to its length instead.
    NrbfValue ReadValueRecord(int32_t& nullRun) {
        nullRun = 0;
        auto type = static_cast<NrbfRecordType>(ReadByte());
        // Library records may stand in front of a value; they are stored here so that the record
        // after them can name them.
        while (type == NrbfRecordType::BinaryLibrary) {
            ReadLibrary();
            type = static_cast<NrbfRecordType>(ReadByte());
        }
        switch (type) {
        case NrbfRecordType::ObjectNull: return NrbfValue::Null();
        case NrbfRecordType::ObjectNullMultiple256: nullRun = ReadByte(); break;
        case NrbfRecordType::ObjectNullMultiple: nullRun = ReadCount("null count"); break;
        case NrbfRecordType::MemberReference: {
            // Left pending even when the object is already known, so that ResolveReferences treats
            // backward and forward references alike.
            int32_t id = ReadInt32();
            if (id == 0) Fail("reference to object id 0");
            return NrbfValue::PendingReference(id);
        }
        case NrbfRecordType::MemberPrimitiveTyped: return ReadPrimitive(ReadPrimitiveType());
        default:
            // An object written in place can be linked at once, as it already has its lasting
            // address.
            if (IsObjectRecord(type)) return NrbfValue::Reference(ReadObjectRecord(type));
            --position;
            Fail("unexpected record type " + std::to_string(static_cast<int>(type)) + " for a value");
        }
        // Callers take a nullRun of 0 to mean one ordinary value, so an empty run would be stored
        // as a null that the stream did not give.
        if (nullRun == 0) Fail("an empty run of nulls");
        return NrbfValue::Null();
    }

    // --- arrays ------------------------------------------------------------------------

    // Every element costs at least one byte, except runs of nulls; the budget keeps the
    // elements of all arrays together within the stream's size plus a fixed allowance for
    // sparse arrays, so nested arrays of null runs cannot multiply memory.
    void ClaimElements(uint64_t count) {
        // All limits are tested before anything is subtracted, since the budgets are unsigned and
        // would wrap.
        if (count > elementBudget) Fail("array of " + std::to_string(count) + " elements is larger than the stream");
        if (count > limits.MaxArrayElements)
            Fail("array of " + std::to_string(count) + " elements is longer than the " +
                 std::to_string(limits.MaxArrayElements) + " allowed");
        ClaimValues(count, "elements");
        elementBudget -= count;
    }

    // Every member and element is kept as a value of its own, whatever it cost in the stream
    // (a null or a byte): the caller's bound on them all bounds the graph's memory.
    void ClaimValues(uint64_t count, const char* what) {
        if (count > valueBudget)
            Fail("the stream holds more than the " + std::to_string(limits.MaxValues) + " values allowed (" +
                 std::to_string(count) + " more " + what + ")");
        valueBudget -= count;
    }

    int32_t ReadLength() {
        ScopedPlace place(*this, "length");
        return ReadCount("array length");
    }

    NrbfObject& ReadArraySingle(NrbfMemberType elementType) {
        int32_t id = ReadInt32();
        ScopedPlace place(*this, "array " + std::to_string(id));
        int32_t length = ReadLength();
        return ReadArrayElements(id, std::move(elementType), {length}, static_cast<uint64_t>(length));
    }

    NrbfObject& ReadArraySinglePrimitive() {
        int32_t id = ReadInt32();
        ScopedPlace place(*this, "array " + std::to_string(id));
        int32_t length = ReadLength();
        NrbfMemberType type = NrbfMemberType::Of(ReadPrimitiveType());
        return ReadArrayElements(id, std::move(type), {length}, static_cast<uint64_t>(length));
    }

    NrbfObject& ReadBinaryArray() {
        int32_t id = ReadInt32();
        ScopedPlace place(*this, "array " + std::to_string(id));
        uint8_t shape = ReadByte();
        if (shape > 5) Fail("unknown array shape " + std::to_string(shape));
        int32_t rank = ReadInt32();
        if (rank < 1 || rank > 32) Fail("array rank " + std::to_string(rank) + " is out of range");
        std::vector<int32_t> lengths;
        uint64_t total = 1;
        for (int32_t i = 0; i < rank; ++i) {
            int32_t length = ReadLength();
            lengths.push_back(length);
            total *= static_cast<uint64_t>(length);
            // Capping after each step keeps the product from overflowing. With a budget of 66,536,
            // lengths 1000 x 1000 x 2 give 1000, then 66,537 in place of 1,000,000, then 66,537
            // again. A zero length brings the total to 0 wherever it stands, and the array is then
            // empty.
            if (total > elementBudget) total = elementBudget + 1; // saturate; rejected below
        }
        if (total > elementBudget) {
            std::string dimensions;
            for (int32_t length : lengths) dimensions += (dimensions.empty() ? "" : " x ") + std::to_string(length);
            ScopedPlace place(*this, "length");
            Fail("array of " + dimensions + " elements is larger than the stream");
        }
        // Shapes 3 to 5 carry one lower bound per dimension. They are read only to reach the
        // element type and are not kept.
        bool hasLowerBounds = shape >= 3;
        if (hasLowerBounds)
            for (int32_t i = 0; i < rank; ++i) ReadInt32();
        NrbfMemberType type;
        uint8_t code = ReadByte();
        if (code > static_cast<uint8_t>(NrbfBinaryType::PrimitiveArray)) Fail("unknown element type " + std::to_string(code));
        type.Binary = static_cast<NrbfBinaryType>(code);
        ReadAdditionalTypeInfo(type);
        return ReadArrayElements(id, std::move(type), std::move(lengths), total);
    }

    // Shared end of the array readers: count is the product of lengths, and the elements of all
    // dimensions go into one flat list.
    NrbfObject& ReadArrayElements(int32_t id, NrbfMemberType type, std::vector<int32_t> lengths, uint64_t count) {
        bool primitive = type.Binary == NrbfBinaryType::Primitive;
        // With 100 bytes left, at most 25 four-byte elements can follow. A size of 0 is raised to
        // 1, which also keeps the division below valid.
        uint64_t leastBytes = primitive ? std::max(NrbfPrimitiveSize(type.Primitive), 1) : 1;
        {
            ScopedPlace place(*this, "length");
            if (primitive && count > Remaining() / leastBytes)
                Fail("array of " + std::to_string(count) + " elements is larger than the stream");
            ClaimElements(count);
        }
        NrbfObject& array = NewObject(NrbfObjectKind::Array, id);
        array.ElementType = std::move(type);
        array.Lengths = std::move(lengths);
        // Null runs let count exceed the bytes left, so the first reservation is capped at those
        // bytes and the list grows later if it must.
        array.Elements.reserve(std::min<uint64_t>(count, Remaining()));
        if (primitive) {
            for (uint64_t i = 0; i < count; ++i) array.Elements.push_back(ReadPrimitive(array.ElementType.Primitive));
            return array;
        }
        // One record can fill many elements, so the loop goes by the size of the list and not by
        // records read.
        while (array.Elements.size() < count) {
            ScopedPlace place(*this, "element " + std::to_string(array.Elements.size()));
            int32_t nulls = 0;
            NrbfValue value = ReadValueRecord(nulls);
            if (nulls == 0) {
                array.Elements.push_back(std::move(value));
                continue;
            }
            // With a count of 10 and 8 elements so far, a run of 2 fits and a run of 3 fails.
            if (static_cast<uint64_t>(nulls) > count - array.Elements.size()) Fail("run of nulls passes the end of the array");
            array.Elements.resize(array.Elements.size() + nulls);
        }
        return array;
    }

    // --- references --------------------------------------------------------------------

    void Resolve(NrbfValue& value) {
        if (!value.IsPending()) return;
        auto found = objectsById.find(value.PendingId());
        // Thrown without an offset: the whole stream has been read, so the position no longer
        // tells where the reference stood.
        if (found == objectsById.end())
            throw ParseError{"reference to object " + std::to_string(value.PendingId()) + ", which is not in the stream"};
        value.Resolve(*found->second);
    }

    // Goes through the flat list and not along the links, so cycles need no visited set. It must
    // follow the reading pass, when every id is registered.
    void ResolveReferences() {
        for (auto& object : objects) {
            for (NrbfMember& member : object->Members) Resolve(member.Value);
            for (NrbfValue& element : object->Elements) Resolve(element);
        }
    }

    // Not owned: the caller's bytes must stay alive until Parse returns. Texts are copied out of
    // them.
    std::span<const uint8_t> bytes;
    NrbfLimits limits;
    size_t position = 0;
    // What arrays may still claim; nested arrays draw on the same sum.
    uint64_t elementBudget;
    uint64_t valueBudget;
    int depth = 0;
    std::vector<std::string> places;
    // Owns the objects until Parse hands them to the graph; objectsById points to the same ones.
    std::vector<std::unique_ptr<NrbfObject>> objects;
    std::unordered_map<int32_t, NrbfObject*> objectsById;
    std::unordered_map<int32_t, std::string> libraries;
    // Keyed by the id of the class record that spelled out the layout, which later records give as
    // their metadata id.
    std::unordered_map<int32_t, std::shared_ptr<const ClassLayout>> layouts;
};

} // namespace

// The graph is assigned only after a complete parse, so a fault sets Error and leaves Graph as it
// was constructed. Objects read up to then are freed with the parser.
NrbfReadResult NrbfReader::Read(std::span<const uint8_t> bytes, const NrbfLimits& limits) {
    NrbfReadResult result;
    try {
        Parser parser(bytes, limits);
        result.Graph = parser.Parse();
    } catch (const ParseError& error) {
        result.Error = error.Message;
    } catch (const std::bad_alloc&) {
        result.Error = "out of memory while reading the stream";
    }
    return result;
}

} // namespace engine
