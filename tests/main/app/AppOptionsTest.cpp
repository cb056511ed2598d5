// The window options of relay's command line: the renderer and the size that wins over the
// remembered one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppOptions.h"

namespace {

// Runs the command line parser on short argument lists and checks what comes back: the error text,
// the chosen renderer or the window size. Parse puts a program name in front of the arguments and
// only then collects pointers into its own strings, because the insert can move them. The usage
// text is searched for the words a player would need.
relay::AppOptionsResult Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "relay");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return relay::ParseAppOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(AppOptionsTest, RendererChoices) {
    struct Case {
        std::vector<std::string> Args;
        const char* Renderer;
        const char* Error; // part of the message, or "" for none
    };
    const Case cases[] = {
        {{}, "automatic", ""},
        {{"--renderer", "software"}, "software", ""},
        {{"--renderer", "accelerated"}, "accelerated", ""},
        {{"--renderer", "automatic"}, "automatic", ""},
        {{"--renderer", "gpu"}, "", "--renderer wants accelerated, software or automatic"},
        {{"--renderer"}, "", "--renderer needs a value"},
    };
    // A row with an error text passes on a partial match, and its renderer column is not compared;
    // the other rows need an empty error and the exact renderer.
    for (const Case& c : cases) {
        auto r = Parse(c.Args);
        // The label for failures: {"--renderer", "gpu"} reads "--renderer gpu".
        std::string line = c.Args.empty() ? "(none)" : c.Args[0] + (c.Args.size() > 1 ? " " + c.Args[1] : "");
        if (*c.Error) {
            EXPECT_NE(r.Error.find(c.Error), std::string::npos) << line << " -> " << r.Error;
        } else {
            EXPECT_EQ(r.Error, "") << line;
            EXPECT_EQ(r.Options.Renderer, c.Renderer) << line;
        }
    }
}

TEST(AppOptionsTest, OnlyAGivenSizeWinsOverTheRememberedWindow) {
    EXPECT_FALSE(Parse({}).Options.HasSize);
    // The width stands before the x, so 720x1280 is an upright window.
    auto r = Parse({"--size", "720x1280"});
    EXPECT_TRUE(r.Options.HasSize);
    EXPECT_EQ(r.Options.Width, 720);
    EXPECT_EQ(r.Options.Height, 1280);
}

TEST(AppOptionsTest, HelpNamesTheRendererChoice) {
    std::string usage = relay::AppUsage();
    EXPECT_NE(usage.find("--renderer"), std::string::npos);
    EXPECT_NE(usage.find("software"), std::string::npos);
    EXPECT_NE(usage.find("accelerated"), std::string::npos);
}

} // namespace
