// relaytool play with answers piped in prints the transcript of the conversation fixture: the
// messages, the choices and the answers, the ending, and a re-answer that cuts the story back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Played {
    int Status = -1;
    std::string Out;
};

std::string Conversation(const std::string& name) { return std::string(std::getenv("RELAY_FIXTURES")) + "/conversation/" + name; }

// The paths are the test's own, so a shell command line is safe here. Standard error is left out.
Played Play(const std::string& options, const std::string& answers) {
    fs::path input = fs::temp_directory_path() / ("relaytool-play-" + std::to_string(getpid()) + ".txt");
    std::ofstream(input) << answers;
    std::string command = (fs::current_path() / "relaytool").string() + " play --story " + Conversation("story.xml") +
                          " --terms " + Conversation("terms.csv") + " " + options + " < " + input.string() + " 2>/dev/null";
    Played played;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) played.Out.append(buffer, n);
    played.Status = WEXITSTATUS(pclose(pipe));
    fs::remove(input);
    return played;
}

TEST(RelaytoolPlay, PrintsTheTranscriptOfThePipedAnswersAndReanswersAtAnEnding) {
    // A bad line is told off on standard error and skipped; "2 2" answers the second choice again.
    Played played = Play("--fast", "1\nmaybe\n1\n2 2\nq\n");
    EXPECT_EQ(played.Status, 0);
    EXPECT_EQ(played.Out, R"(# block 10000000-0000-4000-8000-000000000001
< abcdefghijklmnopqrstu
< abcdefghij
(Mira is away)
< abcdefghijklmnopqrstu
  [1] Yes  [2] No
> Yes
# block 10000000-0000-4000-8000-000000000002
< abcdefghij
  [1] Left  [2] Right
> Left
# block 10000000-0000-4000-8000-000000000004
< abcdefghijklmnopqrstu
=== The end. ===
--- back to choice 2 ---
> Right
# block 10000000-0000-4000-8000-000000000005
< abcdefghij
=== The end. ===
)");
}

TEST(RelaytoolPlay, StartsAtABlockInTheChosenLanguage) {
    Played played = Play("--fast --language Russian --start-at 10000000-0000-4000-8000-000000000003", "");
    EXPECT_EQ(played.Status, 0);
    EXPECT_EQ(played.Out, "# block 10000000-0000-4000-8000-000000000003\n< абвгдеёжзи\n=== Конец. ===\n")
        << "an ending with no choice before it has nothing to answer again";
}

TEST(RelaytoolPlay, StopsWhereTheAnswersRunOut) {
    Played played = Play("--fast --start-at 10000000-0000-4000-8000-000000000002", "");
    EXPECT_EQ(played.Status, 0);
    EXPECT_EQ(played.Out, "# block 10000000-0000-4000-8000-000000000002\n< abcdefghij\n  [1] Left  [2] Right\n(end of the answers)\n");
}

TEST(RelaytoolPlay, RefusesABlockTheStoryDoesNotHave) {
    EXPECT_EQ(Play("--fast --start-at 10000000-0000-4000-8000-0000000000ff", "").Status, 1);
    EXPECT_EQ(Play("--fast --start-at nope", "").Status, 2);
}

} // namespace
