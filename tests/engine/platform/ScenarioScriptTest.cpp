// The scenario language: every command with its arguments, and each kind of bad line reported
// with its line number before anything runs.
#include <gtest/gtest.h>

#include "engine/platform/ScenarioScript.h"

namespace {

using engine::ScenarioScript;

// Feeds whole scripts to Parse and checks its result, which holds either the commands or an error
// text. The first test pins names, arguments and line numbers, the second runs a table of bad
// scripts, and the third holds scripts just inside the frame limits. Those limits tie commands
// together: how many frames a seconds line stands for depends on the dt line before it, so the
// order of lines in a script matters.
TEST(ScenarioScriptTest, ReadsEveryCommandSkippingCommentsAndBlankLines) {
    auto r = ScenarioScript::Parse(
        "# a comment\n\nframes 3\nseconds 1.5\ndt 0.02\ntap 540 960\nclick Canvas/Button\n"
        "answer 1\nanswer 2 7\ndrag -300\nwheel 2\nresize 720 1280\nfocus lost  # trailing\n"
        "back\nrestart\nscreenshot a.png\ndump b.json\nreload\nreload 2.5\n");
    ASSERT_EQ(r.Error, "");
    // Nineteen lines, less the comment and the blank one, leave 17 commands.
    ASSERT_EQ(r.Commands.size(), 17u);
    EXPECT_EQ(r.Commands[0].Name, "frames");
    EXPECT_EQ(r.Commands[0].Line, 3);
    EXPECT_EQ(r.Commands[6].Args, (std::vector<std::string>{"2", "7"}));
    // The comment after the command leaves no argument behind.
    EXPECT_EQ(r.Commands[10].Args, (std::vector<std::string>{"lost"}));
    EXPECT_EQ(r.Commands.back().Line, 19);
    EXPECT_EQ(r.Commands.back().Args, (std::vector<std::string>{"2.5"}));
}

TEST(ScenarioScriptTest, BadLinesAreReportedWithTheirLineNumber) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"frames 1\nfly away\n", "scenario:2: unknown command 'fly'"},
        {"frames\n", "scenario:1: malformed command, expected: frames N"},
        {"frames -1\n", "scenario:1: malformed command, expected: frames N"},
        {"frames 2.5\n", "scenario:1: malformed command, expected: frames N"},
        {"seconds abc\n", "scenario:1: malformed command, expected: seconds S"},
        {"dt 0\n", "scenario:1: malformed command, expected: dt S"},
        {"tap 10\n", "scenario:1: malformed command, expected: tap X Y"},
        {"\n\nanswer 3\n", "scenario:3: malformed command, expected: answer 1|2 [INDEX]"},
        {"answer 1 x\n", "scenario:1: malformed command, expected: answer 1|2 [INDEX]"},
        {"resize 0 100\n", "scenario:1: malformed command, expected: resize W H"},
        {"focus away\n", "scenario:1: malformed command, expected: focus lost|gained"},
        {"back now\n", "scenario:1: malformed command, expected: back"},
        {"dump\n", "scenario:1: malformed command, expected: dump FILE.json"},
        {"wheel nan\n", "scenario:1: malformed command, expected: wheel N"},
        {"reload 0\n", "scenario:1: malformed command, expected: reload [S]"},
        {"reload soon\n", "scenario:1: malformed command, expected: reload [S]"},
        {"dt 0.000000001\n", "scenario:1: malformed command, expected: dt S (a frame step in seconds, from 0.001 to 10)"},
        {"dt 0.0009\n", "scenario:1: malformed command, expected: dt S"},
        {"frames 10000001\n", "scenario:1: malformed command, expected: frames N"},
        {"seconds 166667\n", "scenario:1: seconds 166667 at a step of 0.016667 s is more than 10000000 frames"},
        {"dt 0.001\nframes 1\nseconds 10001\n", "scenario:3: seconds 10001 at a step of 0.001000 s is more than"},
    };
    for (const auto& c : cases) {
        auto r = ScenarioScript::Parse(c.script);
        // rfind from position 0 matches only at the start, so a row may hold just the beginning of
        // a longer message.
        EXPECT_EQ(r.Error.rfind(c.error, 0), 0u) << c.script << " gave: " << r.Error;
        // The good lines before the bad one are dropped too: "frames 1" is not kept when "fly
        // away" follows.
        EXPECT_TRUE(r.Commands.empty()) << "nothing of a bad script runs";
    }
}

TEST(ScenarioScriptTest, FrameBoundsFollowTheStepInForceAtEachLine) {
    // The limit holds for each line, not for the sum of both. At the default step of about 1/60 s,
    // 166666 s is 9999960 frames; one second more would be 10000020.
    EXPECT_EQ(ScenarioScript::Parse("frames 10000000\nseconds 166666\n").Error, "");
    // Exactly 10000000 frames, which is still allowed.
    EXPECT_EQ(ScenarioScript::Parse("dt 0.001\nseconds 10000\n").Error, "");
    // 100000 s at 0.5 s is 200000 frames; measured by the later 0.001 it would be 100 million and
    // refused.
    EXPECT_EQ(ScenarioScript::Parse("dt 0.5\nseconds 100000\ndt 0.001\nseconds 1\n").Error, "")
        << "a long dt allows long seconds, up to the next dt line";
}

} // namespace
