#pragma once
// The command line of `relay`.
#include <optional>
#include <string>

namespace relay {

struct AppOptions {
    bool Help = false;
    bool Headless = false;
    std::string Scenario;  // file, or "-" for standard input
    std::string DataDir;   // empty: the XDG data home's folder (DataFolder.h)
    std::string Assets;    // empty: "assets" beside the executable, else the installed one
    std::string Story;     // replaces resources/data.xml
    std::string Terms;     // replaces localization/terms.csv
    std::string StartAt;   // GUID of a block for a fresh record
    std::string Scene;     // another scene file (default: scene/main.json of the assets)
    int Width = 540;
    int Height = 960;
    bool HasSize = false;  // --size given: it wins over the remembered window size
    std::string Renderer = "automatic"; // automatic, accelerated or software (the window only)
    std::string Language;  // stands in for the system language
    std::string FrameReport; // headless: each frame's cost, drawn every frame, written here
    bool Watch = false;    // read the story script and term table again when they change
};

struct AppOptionsResult {
    AppOptions Options;
    std::string Error; // empty when the command line is good
};

AppOptionsResult ParseAppOptions(int argc, char** argv);
const char* AppUsage();

} // namespace relay
