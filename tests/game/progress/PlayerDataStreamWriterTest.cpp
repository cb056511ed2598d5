// The save's encoder writes records straight to bytes; what it writes must be, byte for byte,
// what the graph writer makes of the codec's graph of the same record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/serialization/NrbfWriter.h"
#include "game/progress/PlayerDataCodec.h"
#include "game/progress/PlayerDataStreamWriter.h"

namespace {

using engine::Guid;
using game::PlayerData;
using game::PlayerDataCodec;
using game::PlayerDataForm;

// Spreads the number over all sixteen bytes: its wrapping 32-bit product is repeated four times,
// and byte b is XORed with b * 37 cut to eight bits. The multiplier is odd, so different numbers
// give different ids. Number 0 gives the bytes 0, 37, 74 and so on, so it is not an empty id.
Guid NumberedGuid(uint32_t n) {
    std::array<uint8_t, 16> bytes{};
    for (int b = 0; b < 16; ++b) bytes[b] = static_cast<uint8_t>((n * 2654435761u) >> (b % 4 * 8)) ^ static_cast<uint8_t>(b * 37);
    return Guid(bytes);
}

PlayerData WithHistory(size_t length) {
    PlayerData player;
    for (size_t i = 0; i < length; ++i) player.History.push_back(NumberedGuid(static_cast<uint32_t>(i)));
    player.Language = "English";
    player.CurrentIndex = 3;
    return player;
}

PlayerData EveryFieldSet() {
    PlayerData player = WithHistory(5);
    player.IsReaTime = true;
    // Has to come before TimeDelta is set, because SetBeginTime puts TimeDelta back to zero.
    player.SetBeginTime(637'000'000'000'000'000);
    player.TimeDelta = -98'760'000;
    player.IsWait = true;
    player.IsMusicEnabled = false;
    player.IsSoundEnabled = false;
    // Large enough to need the highest byte of a 32-bit integer; the negative index below covers
    // the sign.
    player.ScrollToItem = 2'000'000'000;
    player.CurrentIndex = -7;
    player.Language = "Русский";
    player.BlockAfterReview = NumberedGuid(0xffffffffu);
    return player;
}

struct EncodeCase {
    const char* name;
    PlayerData player;
    std::string library;
    PlayerDataForm form;
};

std::vector<EncodeCase> EncodeCases() {
    // Two cases use this record and differ only in their form, so a difference in the bytes can
    // come from the form alone.
    PlayerData noLanguage = WithHistory(2);
    noLanguage.Language.clear();
    return {
        {"Fresh", PlayerData(), PlayerDataCodec::DefaultLibrary, {}},
        {"EveryField", EveryFieldSet(), PlayerDataCodec::DefaultLibrary, {}},
        {"EmptyLanguage", noLanguage, PlayerDataCodec::DefaultLibrary, {}},
        {"NullLanguage", noLanguage, PlayerDataCodec::DefaultLibrary, {true, PlayerDataForm::TimeKind::Unspecified}},
        {"LocalTimeKind", EveryFieldSet(), PlayerDataCodec::DefaultLibrary, {false, PlayerDataForm::TimeKind::Local}},
        {"OtherLibrary", EveryFieldSet(), "Game, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null", {}},
        {"SystemLibrary", EveryFieldSet(), "", {}},
        {"LongHistory", WithHistory(1'000), PlayerDataCodec::DefaultLibrary, {}},
    };
}

TEST(PlayerDataStreamWriter, WritesTheBytesOfTheGraphWriter) {
    for (const EncodeCase& c : EncodeCases()) {
        SCOPED_TRACE(c.name);
        // The graph writer's bytes are the reference, so its failure ends the test: there would be
        // nothing to compare with. Encode is held to the same bytes as the stream writer.
        engine::NrbfWriteResult fromGraph = engine::NrbfWriter::Write(PlayerDataCodec::ToGraph(c.player, c.library, c.form));
        ASSERT_TRUE(fromGraph.Ok()) << fromGraph.Error;
        EXPECT_EQ(game::PlayerDataStreamWriter::Write(c.player, c.library, c.form), fromGraph.Bytes);
        EXPECT_EQ(PlayerDataCodec::Encode(c.player, c.library, c.form), fromGraph.Bytes);
    }
}

} // namespace
