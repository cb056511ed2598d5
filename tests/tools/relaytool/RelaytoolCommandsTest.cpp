// Runs the relaytool program (built beside the tests, in the build directory the tests run in) on
// the authoring fixture, and checks what each story command prints and its exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/FileIO.h"

// Runs the built relaytool as a child process and compares its exit status, standard output and
// standard error with values known for the fixture stories. Tests put an argument list together
// from the command name, With and FixtureStory, hand it to RunRelaytool and get back an Outcome
// holding everything the child left behind. JSON reports are parsed and checked by field, while
// text and dot output are searched for exact fragments, so a change of wording in the tool shows
// up here. The expected counts belong to the fixture files and have to change together with them.
// The environ declared here is the block a child inherits unless a test passes its own.
extern char** environ;

namespace {

using Json = nlohmann::json;

// Status stays -1 when the child could not be started or did not exit normally, so it cannot be
// mistaken for one of the exit statuses the tests expect.
struct Outcome {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// RELAY_FIXTURES has to be set, because a std::string cannot be built from a null pointer. The
// TestEnvironment object sets it before main runs, unless the caller already did.
std::string FixturePath(const std::string& name) { return std::string(std::getenv("RELAY_FIXTURES")) + "/authoring/" + name; }

std::vector<std::string> FixtureStory() {
    return {"--story", FixturePath("faults.xml"), "--terms", FixturePath("faults_terms.csv")};
}

// Runs ./relaytool with `args`; `environment` replaces the inherited one when not empty.
Outcome RunRelaytool(std::vector<std::string> args, const std::vector<std::string>& environment = {}) {
    // The program is looked up in the current directory, so the tests must run from the build
    // directory. The path is absolute, which lets a test replace PATH without affecting the
    // launch.
    const std::filesystem::path program = std::filesystem::current_path() / "relaytool";
    EXPECT_TRUE(std::filesystem::exists(program)) << "build relaytool first: " << program;
    // The process id keeps test programs running at the same time apart. Calls within one program
    // reuse the name, which works because each call waits for its child and removes the folder
    // before returning.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("relaytool_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string outPath = (folder / "out").string(), errPath = (folder / "err").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams go to files rather than pipes, so a child that prints a lot on one of them
    // never blocks waiting for the test to read it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The program name becomes argv[0]. It must go in before the pointers are collected below,
    // since an insert can move the strings and leave earlier pointers dangling.
    args.insert(args.begin(), program.string());
    std::vector<char*> argv, envp;
    for (std::string& arg : args) argv.push_back(arg.data());
    // posix_spawn finds the end of the argument and environment arrays by their null entry.
    argv.push_back(nullptr);
    // envp needs writable char pointers, so the const entries are copied. The copy has to live
    // until posix_spawn has returned.
    std::vector<std::string> environmentCopy = environment;
    for (std::string& entry : environmentCopy) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = 0;
    Outcome outcome;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environment.empty() ? environ : envp.data()) == 0) {
        int status = 0;
        // Waiting comes before the files are read, so they are complete by then, and it also reaps
        // the child.
        waitpid(child, &status, 0);
        outcome.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // A file that cannot be read counts as empty output, so the failure appears in the test's own
    // expectations.
    outcome.Out = engine::ReadTextFile(outPath).value_or("");
    outcome.Err = engine::ReadTextFile(errPath).value_or("");
    std::filesystem::remove_all(folder);
    return outcome;
}

// The command name has to come first because main() dispatches on the first argument.
// With({"check"}, FixtureStory()) gives check, --story, its path, --terms and its path.
std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Checks the same findings in both output forms: 6 errors and 9 warnings in the text summary must
// match the 15 entries of the JSON list. The errors make the status 1 in either form.
TEST(RelaytoolCheck, FailsOnErrorsAndNamesFileAndLineOfEachFinding) {
    Outcome text = RunRelaytool(With({"check"}, FixtureStory()));
    EXPECT_EQ(text.Status, 1) << text.Err;
    EXPECT_NE(text.Out.find("faults.xml:15: error: answer 2 leads to block 00000000-0000-0000-0000-00000000000e, which does "
                            "not exist [missing-block] (block 00000000-0000-0000-0000-00000000000b)"),
              std::string::npos)
        << text.Out;
    EXPECT_NE(text.Out.find("faults_terms.csv:8: warning: no step uses term Quest/orphan [unused-term] (key Quest/orphan)"),
              std::string::npos);
    EXPECT_NE(text.Out.find("6 errors, 9 warnings"), std::string::npos);

    Outcome json = RunRelaytool(With({"check", "--json"}, FixtureStory()));
    EXPECT_EQ(json.Status, 1);
    Json report = Json::parse(json.Out);
    EXPECT_EQ(report["Errors"], 6);
    EXPECT_EQ(report["Warnings"], 9);
    ASSERT_EQ(report["Findings"].size(), 15u);
    const Json& first = report["Findings"][0];
    EXPECT_EQ(first["Severity"], "error");
    EXPECT_EQ(first["Code"], "comic-ending");
    EXPECT_EQ(first["Line"], 0);
}

// Warnings alone must leave the status at 0. The story is written by the test itself, because the
// authoring fixture contains errors on purpose.
TEST(RelaytoolCheck, PassesAStoryWithWarningsOnly) {
    const std::string story = "<S><Block GUID=\"00000000-0000-0000-0000-000000000001\"><Item Type=\"Text\" Text=\"x\" Time=\"3\"/></Block>"
                              "<Block GUID=\"d4ef111f-64fe-49d7-b534-86a2a34cdf5f\"/><Block GUID=\"a5ec7a93-ed9d-46c4-baf6-9111e5a1010d\"/>"
                              "<Block GUID=\"b29bd919-aa9d-4e8b-a5a4-95a60ba06350\"/><Block GUID=\"6da035ce-c32a-483f-8156-7a2337f9a314\"/></S>";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("relaytool_story_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(engine::WriteFileAtomically(folder / "story.xml", story).Ok);
    ASSERT_TRUE(engine::WriteFileAtomically(folder / "terms.csv", std::string("Key,English\nQuest/x,X\n")).Ok);
    Outcome outcome = RunRelaytool({"check", "--story", (folder / "story.xml").string(), "--terms", (folder / "terms.csv").string()});
    // The folder can go before the checks, since the outcome already holds all the output as
    // strings.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(outcome.Status, 0) << outcome.Out;
    EXPECT_NE(outcome.Out.find("0 errors, 5 warnings"), std::string::npos) << outcome.Out;
}

// One run names every fault, the duplicate at its own line, and still fails on them.
TEST(RelaytoolCheck, ReportsEveryStructuralFaultInOneRun) {
    Outcome outcome = RunRelaytool({"check", "--story", FixturePath("many_faults.xml"), "--terms", FixturePath("faults_terms.csv")});
    EXPECT_EQ(outcome.Status, 1) << outcome.Err;
    // Only the duplicate GUID entry pins the start of its message. The others pin file, line and
    // severity, so their wording may change freely.
    for (const char* line : {"many_faults.xml:6: error:", "many_faults.xml:12: error: duplicate block GUID",
                             "many_faults.xml:15: error:", "many_faults.xml:18: error:", "many_faults.xml:19: error:",
                             "many_faults.xml:22: error:", "many_faults.xml:25: error:"})
        EXPECT_NE(outcome.Out.find(line), std::string::npos) << line << "\n" << outcome.Out;
}

// The entity is declared on the third line of the script, after the XML declaration and the
// DOCTYPE line, hence the expected "story.xml:3: ". Its value is 65536 characters long. Status 1
// rather than 2 means the refusal is reported as a finding, not as a file that could not be read.
TEST(RelaytoolCheck, RefusesAStoryThatDeclaresAnEntityWithItsLine) {
    const std::string story = "<?xml version=\"1.0\"?>\n<!DOCTYPE S [\n<!ENTITY big \"" + std::string(1 << 16, 'x') +
                              "\">\n]>\n<S><Block GUID=\"00000000-0000-0000-0000-000000000001\"><Item Type=\"Text\" Text=\"&big;\"/></Block></S>";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("relaytool_entity_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(engine::WriteFileAtomically(folder / "story.xml", story).Ok);
    ASSERT_TRUE(engine::WriteFileAtomically(folder / "terms.csv", std::string("Key,English\nQuest/x,X\n")).Ok);
    Outcome outcome = RunRelaytool({"check", "--story", (folder / "story.xml").string(), "--terms", (folder / "terms.csv").string()});
    std::filesystem::remove_all(folder);
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_NE((outcome.Out + outcome.Err).find("story.xml:3: "), std::string::npos) << outcome.Out << outcome.Err;
    EXPECT_NE((outcome.Out + outcome.Err).find("declares an entity"), std::string::npos) << outcome.Out << outcome.Err;
}

// Exit status 0 is expected although a path is broken: this command reports on the story, while
// check is the one that fails on the same fixture.
TEST(RelaytoolPaths, ReportsEndingsAndPathsThatLeaveTheScript) {
    Outcome outcome = RunRelaytool(With({"paths", "--json"}, FixtureStory()));
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    Json report = Json::parse(outcome.Out);
    EXPECT_EQ(report["Paths"], 4);
    EXPECT_EQ(report["ReviewAnswer"], 10);
    ASSERT_EQ(report["Broken"].size(), 1u);
    EXPECT_EQ(report["Broken"][0]["To"], "00000000-0000-0000-0000-00000000000e");
    // Endings are indexed by block so that the test does not depend on their order. Looking one up
    // with at() throws, and so fails the test, if that ending is absent from the report.
    std::map<std::string, Json> endings;
    for (const Json& ending : report["Endings"]) endings[ending["Block"]] = ending;
    EXPECT_EQ(endings.at("00000000-0000-0000-0000-00000000000d")["Paths"], 2);
    EXPECT_EQ(endings.at("b29bd919-aa9d-4e8b-a5a4-95a60ba06350")["ComicSet"], 3);
    // An ending that no path reaches is still listed, with a count of 0.
    EXPECT_EQ(endings.at("00000000-0000-0000-0000-00000000000f")["Paths"], 0);
    EXPECT_EQ(endings.at("00000000-0000-0000-0000-00000000000d")["Times"].size(), 2u) << "one entry per language";
}

// The raw strings hold a backslash followed by n, which is how dot writes a line break inside a
// label. Each label starts with the first eight characters of the GUID, and quotes and backslashes
// from the story text must arrive escaped.
TEST(RelaytoolGraph, WritesDotWithEscapedTruncatedLabelsAndMarkedEndings) {
    Outcome outcome = RunRelaytool(With({"graph"}, FixtureStory()));
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    const std::string& dot = outcome.Out;
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // prefix.
    EXPECT_EQ(dot.rfind("digraph story {", 0), 0u);
    EXPECT_NE(dot.find(R"([label="00000000\nSay \"hi\" \\ now", shape=box, style=bold])"), std::string::npos) << dot;
    // The answer text is cut after 40 characters, counting the last space, and an ellipsis is
    // added.
    EXPECT_NE(dot.find(R"(-> "00000000-0000-0000-0000-00000000000b" [label="Yes, of course I will help you find him …"])"),
              std::string::npos);
    EXPECT_NE(dot.find(R"("b29bd919-aa9d-4e8b-a5a4-95a60ba06350" [label="b29bd919\n\n[comic set 3]", shape=doubleoctagon)"),
              std::string::npos);
    EXPECT_NE(dot.find(R"("00000000-0000-0000-0000-00000000000d" [label="00000000\n", shape=octagon])"), std::string::npos);
    // The target of the broken link gets a node of its own, labelled as not in the script.
    EXPECT_NE(dot.find(R"("00000000-0000-0000-0000-00000000000e" [label="00000000\nnot in the script")"), std::string::npos);

    Outcome russian = RunRelaytool(With({"graph", "--language", "Russian"}, FixtureStory()));
    EXPECT_NE(russian.Out.find(R"(label="00000000\nПривет")"), std::string::npos);
}

// The given environment replaces the inherited one completely. PATH points to a folder without
// dot, and RELAY_ASSETS has to be passed on by hand because nothing else is inherited.
TEST(RelaytoolGraph, SaysSoWhenDotIsMissing) {
    Outcome outcome = RunRelaytool(With({"graph", "--svg", "/tmp/never-written.svg"}, FixtureStory()),
                          {"PATH=/nonexistent", "RELAY_ASSETS=" + std::string(std::getenv("RELAY_ASSETS"))});
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_NE(outcome.Err.find("dot is not installed"), std::string::npos) << outcome.Err;
}

TEST(RelaytoolStats, CountsBlocksStepsEndingsAndTexts) {
    Outcome outcome = RunRelaytool(With({"stats", "--json"}, FixtureStory()));
    ASSERT_EQ(outcome.Status, 0) << outcome.Err;
    Json stats = Json::parse(outcome.Out);
    EXPECT_EQ(stats["Blocks"], 7);
    // Json here keeps its keys sorted, so comparing whole objects does not depend on the order in
    // which the tool printed them. It also fails if an unexpected kind of step turns up.
    EXPECT_EQ(stats["Steps"], (Json{{"Select", 4}, {"Text", 6}, {"Unknown", 1}, {"Wait", 1}}));
    EXPECT_EQ(stats["Endings"], 3);
    EXPECT_EQ(stats["ComicEndings"], 1);
    // Shown terms: hello, away, untranslated, nosuchterm, blank, yes, no.
    EXPECT_EQ(stats["Terms"], 7);
    ASSERT_EQ(stats["Texts"].size(), 2u);
    EXPECT_EQ(stats["Texts"][1], (Json{{"Language", "Russian"}, {"Words", 5}, {"Characters", 17}}));
}

// Status 2 separates a wrong command line from status 1, which check uses for a story with errors.
TEST(Relaytool, RejectsAnUnknownOptionWithStatusTwo) {
    for (const char* command : {"check", "paths", "graph", "stats"}) {
        Outcome outcome = RunRelaytool({command, "--bogus"});
        EXPECT_EQ(outcome.Status, 2) << command;
        EXPECT_NE(outcome.Err.find("unknown option '--bogus'"), std::string::npos) << command;
    }
}

} // namespace
