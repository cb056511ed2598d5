/*
 * Converts the player record to and from an NRBF object graph. Decode parses bytes under Limits
 * and hands the graph to FromGraph, which checks the root and then runs ReadPlayer and ReadForm
 * over the same root object. The reading helpers report bad data by throwing Unreadable, which
 * FromGraph turns into the result's Error. In the other direction ToGraph builds a graph, while
 * Encode skips the graph and goes through PlayerDataStreamWriter. The two writing paths must
 * agree, so a member added, moved or retyped in ToGraph needs the same change in the stream
 * writer's tables and calls.
 */
#include "game/progress/PlayerDataCodec.h"

#include <algorithm>
#include <cassert>

#include "engine/serialization/NrbfReader.h"
#include "engine/serialization/NrbfWriter.h"
#include "game/progress/PlayerDataStreamWriter.h"

namespace game {
namespace {

using engine::NrbfGraph;
using engine::NrbfMemberType;
using engine::NrbfObject;
using engine::NrbfPrimitiveType;
using engine::NrbfValue;

constexpr uint64_t DateTimeTicksMask = 0x3fff'ffff'ffff'ffffull; // the top two bits are the kind
constexpr const char* GuidClassName = "System.Guid";
// Index i here goes with byte i of Guid::Rest() in both directions: Rest()[0] is stored as _d and
// Rest()[7] as _k.
constexpr const char* GuidByteMembers[8] = {"_d", "_e", "_f", "_g", "_h", "_i", "_j", "_k"};

// --- writing -----------------------------------------------------------------------------

// The eleven members of System.Guid, one copy for every GUID of every graph.
const std::array<std::shared_ptr<const engine::NrbfMemberInfo>, 11>& GuidMembers() {
    // Built on the first call and kept for the life of the program; the records share these
    // descriptions through the pointers instead of each building eleven.
    static const auto members = [] {
        auto member = [](const char* name, NrbfPrimitiveType type) {
            return std::make_shared<const engine::NrbfMemberInfo>(engine::NrbfMemberInfo{name, NrbfMemberType::Of(type)});
        };
        std::array<std::shared_ptr<const engine::NrbfMemberInfo>, 11> all{
            member("_a", NrbfPrimitiveType::Int32), member("_b", NrbfPrimitiveType::Int16),
            member("_c", NrbfPrimitiveType::Int16)};
        // The byte members follow _a, _b and _c, so _d lands at index 3 and _k at index 10.
        // AddGuid relies on these positions.
        for (size_t i = 0; i < 8; ++i) all[3 + i] = member(GuidByteMembers[i], NrbfPrimitiveType::Byte);
        return all;
    }();
    return members;
}

// Adds one GUID as an object of its own. The casts to signed types keep the bit pattern: an A() of
// 0xFFFFFFFF is stored as -1, and ReadGuid casts it back to the same value.
const NrbfObject& AddGuid(NrbfGraph& graph, const engine::Guid& guid) {
    NrbfObject& record = graph.AddClass(GuidClassName, {}, true);
    const auto& members = GuidMembers();
    record.Members.reserve(members.size());
    record.AddMember(members[0], NrbfValue::Int32(static_cast<int32_t>(guid.A())));
    record.AddMember(members[1], NrbfValue::Int16(static_cast<int16_t>(guid.B())));
    record.AddMember(members[2], NrbfValue::Int16(static_cast<int16_t>(guid.C())));
    std::array<uint8_t, 8> rest = guid.Rest();
    for (size_t i = 0; i < rest.size(); ++i) record.AddMember(members[3 + i], NrbfValue::Byte(rest[i]));
    return record;
}

// Builds the list as .NET lays it out: an object whose _items refers to an array and whose _size
// says how much of it is in use. Here the array has exactly one element per GUID, with no spare
// room. Repeated GUIDs each get their own object. The reference to items is used again after more
// objects are added, so the graph must not move the objects it already holds.
const NrbfObject& AddGuidList(NrbfGraph& graph, const std::vector<engine::Guid>& guids) {
    NrbfObject& items = graph.AddArray(NrbfMemberType::SystemClass(GuidClassName));
    items.Elements.reserve(guids.size());
    for (const engine::Guid& guid : guids) items.Elements.push_back(NrbfValue::Reference(AddGuid(graph, guid)));

    auto size = static_cast<int32_t>(guids.size());
    NrbfObject& list = graph.AddClass(PlayerDataCodec::GuidListClassName);
    list.AddMember("_items", NrbfMemberType::SystemClass(std::string(GuidClassName) + "[]"), NrbfValue::Reference(items));
    list.AddMember("_size", NrbfMemberType::Of(NrbfPrimitiveType::Int32), NrbfValue::Int32(size));
    // A list filled by one Add per entry has counted that many changes.
    list.AddMember("_version", NrbfMemberType::Of(NrbfPrimitiveType::Int32), NrbfValue::Int32(size));
    return list;
}

// --- reading -----------------------------------------------------------------------------

struct Unreadable {
    // Carries the reason up from any depth of the reading helpers to FromGraph. It does not derive
    // from std::exception, so a handler for that type would not stop it; call the Read functions
    // only where Unreadable is caught.
    std::string Message;
};

[[noreturn]] void Fail(std::string message) { throw Unreadable{std::move(message)}; }

// Checks the type and gives the same value back, so that the caller can go on to Signed() or
// Bits() in one expression. There is no conversion between types: an Int16 where an Int32 is
// expected fails.
const NrbfValue& Primitive(const NrbfValue& value, NrbfPrimitiveType type, const char* name) {
    if (!value.IsPrimitive(type)) Fail(std::string(name) + " is not of the expected type");
    return value;
}

// A value that refers to no object fails here, and so does one that refers to an array or a
// string. Where null is allowed the caller has to test for it first, as ReadGuidList and
// ReadPlayer do.
const NrbfObject& ClassObject(const NrbfValue& value, const char* name) {
    if (value.Object() == nullptr || !value.Object()->IsClass()) Fail(std::string(name) + " is not an object");
    return *value.Object();
}

// For the insides of GUIDs and lists, where a gap means a damaged value. The members of the player
// record itself may be absent and do not go through here.
const NrbfValue& RequiredMember(const NrbfObject& object, const char* name) {
    const NrbfValue* value = object.FindMember(name);
    if (value == nullptr) Fail(object.ClassName + " has no member " + name);
    return *value;
}

// Undoes AddGuid: the stored signed numbers are cast back to unsigned ones of the same width, so
// an _a of -1 becomes 0xFFFFFFFF. All eleven members must be there; a partial GUID is refused, not
// filled up with zeros.
engine::Guid ReadGuid(const NrbfValue& value, const char* name) {
    const NrbfObject& record = ClassObject(value, name);
    auto a = static_cast<uint32_t>(Primitive(RequiredMember(record, "_a"), NrbfPrimitiveType::Int32, "_a").Signed());
    auto b = static_cast<uint16_t>(Primitive(RequiredMember(record, "_b"), NrbfPrimitiveType::Int16, "_b").Signed());
    auto c = static_cast<uint16_t>(Primitive(RequiredMember(record, "_c"), NrbfPrimitiveType::Int16, "_c").Signed());
    std::array<uint8_t, 8> rest{};
    for (size_t i = 0; i < rest.size(); ++i)
        rest[i] = static_cast<uint8_t>(
            Primitive(RequiredMember(record, GuidByteMembers[i]), NrbfPrimitiveType::Byte, GuidByteMembers[i]).Bits());
    return engine::Guid::FromDotNetFields(a, b, c, rest);
}

// Reads the first _size elements and ignores what lies beyond them; _version is not looked at. The
// checks on size all come before the reserve and the loop, so neither ever works with a bad count.
std::vector<engine::Guid> ReadGuidList(const NrbfValue& value) {
    if (value.IsNull()) return {};
    const NrbfObject& list = ClassObject(value, "History");
    const NrbfValue& itemsValue = RequiredMember(list, "_items");
    int64_t size = Primitive(RequiredMember(list, "_size"), NrbfPrimitiveType::Int32, "History._size").Signed();
    // A null array is accepted only for an empty list. With any other size it goes on to the array
    // check below.
    if (itemsValue.IsNull() && size == 0) return {};
    const NrbfObject* items = itemsValue.Object();
    if (items == nullptr || !items->IsArray()) Fail("History._items is not an array");
    // For an array of 8 elements, a _size of 5 passes and reads five GUIDs, while 9 or -1 fails.
    if (size < 0 || static_cast<uint64_t>(size) > items->Elements.size())
        Fail("History._size " + std::to_string(size) + " does not fit its array of " +
             std::to_string(items->Elements.size()));
    // The limit counts the entries in use, not the length of the array: 10,000 entries pass and
    // 10,001 fail.
    if (size > PlayerDataCodec::MaxHistoryEntries)
        Fail("History has " + std::to_string(size) + " entries, more than the " +
             std::to_string(PlayerDataCodec::MaxHistoryEntries) + " a save may hold");
    std::vector<engine::Guid> guids;
    guids.reserve(static_cast<size_t>(size));
    for (int64_t i = 0; i < size; ++i) guids.push_back(ReadGuid(items->Elements[i], "a History entry"));
    return guids;
}

// Null and empty text both come back as an empty string; ReadForm records which of the two it was.
std::string ReadLanguage(const NrbfValue& value) {
    if (value.IsNull()) return {};
    const std::string* text = value.String();
    if (text == nullptr) Fail("Language is not text");
    return *text;
}

// The mask leaves a number from 0 to 2^62 - 1, so only the upper end needs a test. The kind bits
// dropped here are picked up by ReadForm.
engine::Ticks ReadDateTimeTicks(const NrbfValue& value) {
    auto ticks = static_cast<engine::Ticks>(Primitive(value, NrbfPrimitiveType::DateTime, "beginTime").Bits() & DateTimeTicksMask);
    if (ticks > engine::MaxDateTimeTicks) Fail("beginTime lies past the last representable point in time");
    return ticks;
}

// Never fails: a member that is missing or of another type leaves the default. FromGraph calls it
// after ReadPlayer, which has already refused a beginTime of the wrong type.
PlayerDataForm ReadForm(const NrbfObject& root) {
    PlayerDataForm form;
    const NrbfValue* language = root.FindMember("Language");
    form.IsLanguageNull = language && language->IsNull();
    const NrbfValue* beginTime = root.FindMember("beginTime");
    // Shifting the 64 bits right by 62 leaves a number from 0 to 3, and each of these is a
    // TimeKind: top bits 10 give 2, Local.
    if (beginTime && beginTime->IsPrimitive(NrbfPrimitiveType::DateTime))
        form.BeginTimeKind = static_cast<PlayerDataForm::TimeKind>(beginTime->Bits() >> 62);
    return form;
}

// Goes through the members the object has instead of asking for each by name. Order therefore does
// not matter, a missing member keeps its default, an unknown name is skipped, and of two members
// with the same name the later one wins. A null BlockAfterReview becomes a default Guid.
PlayerData ReadPlayer(const NrbfObject& root) {
    PlayerData player;
    // Setting BeginTime zeroes TimeDelta, so both are applied after the loop, whatever their order.
    engine::Ticks beginTime = player.BeginTime();
    engine::Ticks timeDelta = 0;
    for (const engine::NrbfMember& member : root.Members) {
        const std::string& name = member.Name();
        const NrbfValue& value = member.Value;
        if (name == "IsReaTime") player.IsReaTime = Primitive(value, NrbfPrimitiveType::Boolean, "IsReaTime").Bits() != 0;
        else if (name == "beginTime") beginTime = ReadDateTimeTicks(value);
        else if (name == "CurrentIndex") player.CurrentIndex = static_cast<int32_t>(Primitive(value, NrbfPrimitiveType::Int32, "CurrentIndex").Signed());
        else if (name == "TimeDelta") timeDelta = Primitive(value, NrbfPrimitiveType::TimeSpan, "TimeDelta").Signed();
        else if (name == "IsWait") player.IsWait = Primitive(value, NrbfPrimitiveType::Boolean, "IsWait").Bits() != 0;
        else if (name == "History") player.History = ReadGuidList(value);
        else if (name == "IsMusicEnabled") player.IsMusicEnabled = Primitive(value, NrbfPrimitiveType::Boolean, "IsMusicEnabled").Bits() != 0;
        else if (name == "IsSoundEnabled") player.IsSoundEnabled = Primitive(value, NrbfPrimitiveType::Boolean, "IsSoundEnabled").Bits() != 0;
        else if (name == "ScrollToItem") player.ScrollToItem = static_cast<int32_t>(Primitive(value, NrbfPrimitiveType::Int32, "ScrollToItem").Signed());
        else if (name == "Language") player.Language = ReadLanguage(value);
        else if (name == "BlockAfterReview") player.BlockAfterReview = value.IsNull() ? engine::Guid() : ReadGuid(value, "BlockAfterReview");
    }
    player.SetBeginTime(beginTime);
    // Within a point in time either way: BeginTime + TimeDelta then never overflows.
    player.TimeDelta = std::clamp(timeDelta, -engine::MaxDateTimeTicks, engine::MaxDateTimeTicks);
    return player;
}

} // namespace

// The order of the Add calls on root is the order of the members in the file and has to match
// PlayerMembers in the stream writer. The root, history, language and GUID references are all used
// after later additions to the graph, so they must stay valid while it grows.
NrbfGraph PlayerDataCodec::ToGraph(const PlayerData& player, const std::string& library, const PlayerDataForm& form) {
    NrbfGraph graph;
    NrbfObject& root = graph.AddClass(ClassName, library);
    graph.SetRoot(root);
    const NrbfObject& history = AddGuidList(graph, player.History);
    // A null language adds no string object, and whatever player.Language holds is then not
    // written.
    const NrbfObject* language = form.IsLanguageNull ? nullptr : &graph.AddString(player.Language);
    const NrbfObject& blockAfterReview = AddGuid(graph, player.BlockAfterReview);

    root.AddMember("IsReaTime", NrbfMemberType::Of(NrbfPrimitiveType::Boolean), NrbfValue::Boolean(player.IsReaTime));
    // The game writes kind bits 0: an unspecified kind of time, which is what the story clock is.
    const uint64_t kind = static_cast<uint64_t>(form.BeginTimeKind) << 62;
    root.AddMember("beginTime", NrbfMemberType::Of(NrbfPrimitiveType::DateTime),
                   NrbfValue::DateTime(static_cast<uint64_t>(player.BeginTime()) | kind));
    root.AddMember("CurrentIndex", NrbfMemberType::Of(NrbfPrimitiveType::Int32), NrbfValue::Int32(player.CurrentIndex));
    root.AddMember("TimeDelta", NrbfMemberType::Of(NrbfPrimitiveType::TimeSpan), NrbfValue::TimeSpan(player.TimeDelta));
    root.AddMember("IsWait", NrbfMemberType::Of(NrbfPrimitiveType::Boolean), NrbfValue::Boolean(player.IsWait));
    root.AddMember("History", NrbfMemberType::SystemClass(GuidListClassName), NrbfValue::Reference(history));
    root.AddMember("IsMusicEnabled", NrbfMemberType::Of(NrbfPrimitiveType::Boolean), NrbfValue::Boolean(player.IsMusicEnabled));
    root.AddMember("IsSoundEnabled", NrbfMemberType::Of(NrbfPrimitiveType::Boolean), NrbfValue::Boolean(player.IsSoundEnabled));
    root.AddMember("ScrollToItem", NrbfMemberType::Of(NrbfPrimitiveType::Int32), NrbfValue::Int32(player.ScrollToItem));
    root.AddMember("Language", NrbfMemberType::String(), language ? NrbfValue::Reference(*language) : NrbfValue::Null());
    root.AddMember("BlockAfterReview", NrbfMemberType::SystemClass(GuidClassName), NrbfValue::Reference(blockAfterReview));
    return graph;
}

std::vector<uint8_t> PlayerDataCodec::Encode(const PlayerData& player, const std::string& library,
                                             const PlayerDataForm& form) {
    // Straight to bytes, the same bytes NrbfWriter makes of ToGraph's graph.
    return PlayerDataStreamWriter::Write(player, library, form);
}

PlayerDataDecodeResult PlayerDataCodec::FromGraph(const NrbfGraph& graph) {
    PlayerDataDecodeResult result;
    const NrbfObject* root = graph.Root();
    // The class name decides; the library it came from is not checked. The null test has to come
    // first, as the others follow the pointer.
    if (root == nullptr || !root->IsClass() || root->ClassName != ClassName) {
        std::string found = root == nullptr ? "nothing" : root->IsClass() ? root->ClassName : root->IsArray() ? "an array" : "a string";
        result.Error = "the file holds " + found + ", not a " + ClassName;
        return result;
    }
    // ReadPlayer returns a complete record or throws, so after a failure Player is still unset and
    // Error holds the reason.
    try {
        result.Player = ReadPlayer(*root);
        result.Form = ReadForm(*root);
    } catch (const Unreadable& error) {
        result.Error = error.Message;
    }
    return result;
}

// Limits are applied while the bytes are parsed, before any check of what they mean. MaxFileBytes
// is not tested here; SaveFile::Load applies it when it reads the file.
PlayerDataDecodeResult PlayerDataCodec::Decode(std::span<const uint8_t> bytes) {
    engine::NrbfReadResult read = engine::NrbfReader::Read(bytes, Limits);
    if (!read.Graph) return {std::nullopt, read.Error, {}};
    return FromGraph(*read.Graph);
}

} // namespace game
