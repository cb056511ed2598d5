// relaytool save: prints a save file's player record as JSON (`dump FILE`), or writes a save
// file from such JSON on standard input (`write FILE`; missing keys keep the defaults of a
// fresh record). Times are in ticks, GUIDs in their lower-case 36-character form. What the file
// holds beyond the record is shown and written back too: a null Language as null, and the kind
// of beginTime as BeginTimeKind ("Unspecified", "Utc", "Local", "LocalAmbiguousDst").
#include <cstdio>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Command.h"
#include "engine/io/FileIO.h"
#include "game/progress/PlayerDataCodec.h"

namespace {

using Json = nlohmann::ordered_json;
using game::PlayerData;
using game::PlayerDataForm;

// Indexed by the value of PlayerDataForm::TimeKind, and FormFromJson turns an index back into that
// type. The order must therefore follow the enum, and the loop there must cover as many names as
// this array has.
constexpr const char* TimeKindNames[] = {"Unspecified", "Utc", "Local", "LocalAmbiguousDst"};

// Failures while dumping or writing exit with 1; wrong usage exits with 2 in RunSave.
int Fail(const std::string& message) {
    std::fprintf(stderr, "relaytool save: %s\n", message.c_str());
    return 1;
}

// Uses the same keys that FromJson and FormFromJson read, so a dump can be edited and fed back to
// write. A field added here needs its counterpart there, or it is lost on the way back.
Json ToJson(const PlayerData& player, const PlayerDataForm& form) {
    Json json;
    json["IsReaTime"] = player.IsReaTime;
    json["BeginTime"] = player.BeginTime();
    json["BeginTimeKind"] = TimeKindNames[static_cast<int>(form.BeginTimeKind)];
    json["CurrentIndex"] = player.CurrentIndex;
    json["TimeDelta"] = player.TimeDelta;
    json["IsWait"] = player.IsWait;
    // Set as an array before the loop, so that an empty history is written as [] and not left out.
    json["History"] = Json::array();
    for (const engine::Guid& block : player.History) json["History"].push_back(block.ToString());
    json["IsMusicEnabled"] = player.IsMusicEnabled;
    json["IsSoundEnabled"] = player.IsSoundEnabled;
    json["ScrollToItem"] = player.ScrollToItem;
    // The record alone can't tell a null language from a text, so the form decides.
    json["Language"] = form.IsLanguageNull ? Json() : Json(player.Language);
    json["BlockAfterReview"] = player.BlockAfterReview.ToString();
    return json;
}

// Thrown by the readers below for input that is valid JSON but no valid record. Write catches it
// and prints Message, so the text has to make sense to the user by itself.
struct JsonError {
    std::string Message;
};

// Only a missing key takes the fallback. A key that is present must be a real boolean: null, 0 or
// "true" is an error, not a default.
bool ReadBool(const Json& json, const char* key, bool fallback) {
    if (!json.contains(key)) return fallback;
    if (!json[key].is_boolean()) throw JsonError{std::string(key) + " must be true or false"};
    return json[key].get<bool>();
}

int64_t ReadInteger(const Json& json, const char* key, int64_t fallback, int64_t least, int64_t most) {
    if (!json.contains(key)) return fallback;
    const Json& value = json[key];
    // The parser stores non-negative numbers as unsigned, so they are compared as such:
    // 9223372036854775808 is seen as too large instead of wrapping to a negative value. That
    // branch doesn't test least, which holds as long as callers pass a least of 0 or below. A
    // number such as 1.0 is a floating-point value and is refused.
    bool fits = value.is_number_integer() &&
                (value.is_number_unsigned() ? value.get<uint64_t>() <= static_cast<uint64_t>(most)
                                            : value.get<int64_t>() >= least && value.get<int64_t>() <= most);
    if (!fits) throw JsonError{std::string(key) + " must be a whole number from " + std::to_string(least) + " to " + std::to_string(most)};
    return value.get<int64_t>();
}

// what names the place of the value in the input, such as History[2], for the error message. A
// value that isn't a string gets the same message as a malformed GUID.
engine::Guid ReadGuid(const Json& value, const std::string& what) {
    std::optional<engine::Guid> guid = value.is_string() ? engine::Guid::Parse(value.get<std::string>()) : std::nullopt;
    if (!guid) throw JsonError{what + " must be a GUID such as \"0f8fad5b-d9cb-469f-a165-70867728950e\""};
    return *guid;
}

// Reads what the file holds beyond the record itself. It looks keys up without checking the type
// of json, so it should run after FromJson has made sure of an object.
PlayerDataForm FormFromJson(const Json& json) {
    PlayerDataForm form;
    // Only an explicit null counts; a missing Language keeps the default text of the record.
    form.IsLanguageNull = json.contains("Language") && json["Language"].is_null();
    if (json.contains("BeginTimeKind")) {
        const Json& kind = json["BeginTimeKind"];
        bool isKnown = false;
        // A kind that isn't a string matches no name and so ends in the same error as an unknown
        // one.
        for (int i = 0; i < 4 && !isKnown; ++i)
            if (kind.is_string() && kind.get<std::string>() == TimeKindNames[i]) {
                form.BeginTimeKind = static_cast<PlayerDataForm::TimeKind>(i);
                isKnown = true;
            }
        if (!isKnown) throw JsonError{"BeginTimeKind must be \"Unspecified\", \"Utc\", \"Local\" or \"LocalAmbiguousDst\""};
    }
    return form;
}

PlayerData FromJson(const Json& json) {
    // Without this check an input such as [] would contain none of the keys and pass as a record
    // made entirely of defaults.
    if (!json.is_object()) throw JsonError{"the input must be a JSON object"};
    constexpr int64_t Int32Min = std::numeric_limits<int32_t>::min();
    constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();
    // A fresh record supplies the fallbacks: each field is read with its own current value as the
    // default.
    PlayerData player;
    player.IsReaTime = ReadBool(json, "IsReaTime", player.IsReaTime);
    player.SetBeginTime(ReadInteger(json, "BeginTime", player.BeginTime(), 0, engine::MaxDateTimeTicks));
    // The range passed in is that of int32_t, so the cast can't change the value.
    player.CurrentIndex = static_cast<int32_t>(ReadInteger(json, "CurrentIndex", player.CurrentIndex, Int32Min, Int32Max));
    player.TimeDelta = ReadInteger(json, "TimeDelta", player.TimeDelta, std::numeric_limits<int64_t>::min(),
                                   std::numeric_limits<int64_t>::max());
    player.IsWait = ReadBool(json, "IsWait", player.IsWait);
    if (json.contains("History")) {
        if (!json["History"].is_array()) throw JsonError{"History must be an array of GUIDs"};
        // The game would refuse the file: no save is written that it cannot read.
        if (json["History"].size() > static_cast<size_t>(game::PlayerDataCodec::MaxHistoryEntries))
            throw JsonError{"History has " + std::to_string(json["History"].size()) + " entries, more than the " +
                            std::to_string(game::PlayerDataCodec::MaxHistoryEntries) + " a save may hold"};
        // The index goes into the error text, so one bad GUID in a long history can be found.
        for (size_t i = 0; i < json["History"].size(); ++i)
            player.History.push_back(ReadGuid(json["History"][i], "History[" + std::to_string(i) + "]"));
    }
    player.IsMusicEnabled = ReadBool(json, "IsMusicEnabled", player.IsMusicEnabled);
    player.IsSoundEnabled = ReadBool(json, "IsSoundEnabled", player.IsSoundEnabled);
    player.ScrollToItem = static_cast<int32_t>(ReadInteger(json, "ScrollToItem", player.ScrollToItem, Int32Min, Int32Max));
    // A null leaves the default text in the record; FormFromJson notes the null separately.
    if (json.contains("Language") && !json["Language"].is_null()) {
        if (!json["Language"].is_string()) throw JsonError{"Language must be text or null"};
        player.Language = json["Language"].get<std::string>();
    }
    if (json.contains("BlockAfterReview")) player.BlockAfterReview = ReadGuid(json["BlockAfterReview"], "BlockAfterReview");
    return player;
}

int Dump(const std::string& path) {
    // As the game reads save.dat: a regular file of a bounded size, never a pipe or a device.
    engine::BoundedRead read = engine::ReadRegularFile(path, game::PlayerDataCodec::MaxFileBytes);
    if (!read.Bytes) return Fail(read.IsMissing ? "cannot read " + path : read.Error);
    const std::string& bytes = *read.Bytes;
    // The span only views the bytes held by read, which stays alive until the function returns.
    game::PlayerDataDecodeResult decoded =
        game::PlayerDataCodec::Decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    if (!decoded.Player) return Fail(path + " is unreadable: " + decoded.Error);
    // Invalid UTF-8 in the language name is replaced in the output, since dump would otherwise
    // throw.
    std::string text = ToJson(*decoded.Player, decoded.Form).dump(2, ' ', false, Json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
    return 0;
}

int Write(const std::string& path) {
    // A record of 10,000 entries is under 1 MB of JSON; more is not a record (or is /dev/zero).
    constexpr size_t LongestInput = 16u << 20;
    std::string input;
    for (std::istreambuf_iterator<char> in(std::cin), end; in != end; ++in) {
        // Checked before each byte is added, so exactly 16,777,216 bytes are accepted and one more
        // is refused. An endless input stops here instead of filling the memory.
        if (input.size() == LongestInput)
            return Fail("standard input is longer than " + std::to_string(LongestInput) + " bytes, more than any record");
        input.push_back(*in);
    }
    // With exceptions turned off, a syntax error gives a discarded value, which the next line
    // tests.
    Json json = Json::parse(input, nullptr, false);
    if (json.is_discarded()) return Fail("standard input is not valid JSON");
    PlayerData player;
    PlayerDataForm form;
    // Both conversions finish before the file is touched, so bad input leaves an existing save as
    // it was.
    try {
        player = FromJson(json);
        form = FormFromJson(json);
    } catch (const JsonError& error) {
        return Fail(error.Message);
    }
    engine::WriteResult written = engine::WriteFileAtomically(
        path, game::PlayerDataCodec::Encode(player, game::PlayerDataCodec::DefaultLibrary, form));
    if (!written.Ok) return Fail(written.Error);
    return 0;
}

int RunSave(const std::vector<std::string>& args) {
    // Past this check args[0] is either dump or write, which is why the last line needs to test
    // only one of them.
    if (args.size() != 2 || (args[0] != "dump" && args[0] != "write")) {
        std::fprintf(stderr, "usage: relaytool save dump FILE | relaytool save write FILE < record.json\n");
        return 2;
    }
    return args[0] == "dump" ? Dump(args[1]) : Write(args[1]);
}

const relaytool::CommandRegistration registration(
    "save", "save dump FILE | save write FILE   print a save file as JSON, or write one from JSON on standard input",
    RunSave);

} // namespace
