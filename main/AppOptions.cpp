/*
 * Reads the argument list once from left to right into an AppOptions, then checks the finished
 * options against each other. A bad argument ends the reading at once, so the later checks see
 * only a list that was read to its end. Problems come back as text in the result's Error; nothing
 * is printed here. --help is merely noted as a flag, and the caller decides when to show the usage
 * text.
 */
#include "AppOptions.h"

#include <charconv>
#include <cstring>

#include "engine/core/Guid.h"

namespace relay {

namespace {
// Splits at the first 'x', and both halves must be whole numbers from 1 to 16384. "540x960" gives
// 540 and 960; "540x" fails on its empty second half, and "540x960x2" fails because "960x2" is not
// a number to its end.
bool ParseSize(const std::string& text, int& width, int& height) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    // from_chars skips no spaces and takes no plus sign, but it stops quietly at the first
    // character that does not fit. Comparing ptr with end is what refuses such leftovers; a number
    // too big for int is refused through ec.
    auto parse = [](const char* begin, const char* end, int& out) {
        auto [ptr, ec] = std::from_chars(begin, end, out);
        return ec == std::errc() && ptr == end && out >= 1 && out <= 16384;
    };
    // The width is already written when the height turns out bad, so the outputs count only when
    // the result is true.
    return parse(text.data(), text.data() + x, width) && parse(text.data() + x + 1, text.data() + text.size(), height);
}
} // namespace

const char* AppUsage() {
    return "Usage: relay [options]\n\nOptions:\n"
           "  --headless             run without a window (needs --scenario)\n"
           "  --scenario FILE        commands for the headless run ('-' reads standard input)\n"
           "  --frame-report FILE    headless: draw every frame and write each frame's cost to FILE\n"
           "  --data-dir DIR         folder for the save file, the settings and the window's size\n"
           "                         (default: relay in $XDG_DATA_HOME, else in ~/.local/share)\n"
           "  --assets DIR           the asset folder (default: assets beside the program, else\n"
           "                         share/relay of the installed tree)\n"
           "  --story FILE           another story script\n"
           "  --terms FILE           another term table\n"
           "  --start-at GUID        a fresh story starting at that block\n"
           "  --scene FILE           another scene file\n"
           "  --size WxH             window or headless screen size in pixels (default 540x960;\n"
           "                         the window otherwise opens as it was last left)\n"
           "  --renderer KIND        how the window draws: accelerated (the GPU), software, or\n"
           "                         automatic (default: a real GPU where there is one, else software)\n"
           "  --language NAME        stands in for the system language (English, Russian, ...)\n"
           "  --watch                read the story script and term table again when they change\n"
           "  --help                 this text\n";
}

AppOptionsResult ParseAppOptions(int argc, char** argv) {
    AppOptionsResult r;
    AppOptions& o = r.Options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as it stands, even one that begins with a dash, which is how "-"
        // reaches --scenario. Moving i on keeps the loop from reading the value as an option.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                r.Error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        // An option given twice keeps its last value.
        if (arg == "--help" || arg == "-h") o.Help = true;
        else if (arg == "--headless") o.Headless = true;
        else if (arg == "--watch") o.Watch = true;
        else if (arg == "--scenario") { if (!value(o.Scenario)) return r; }
        else if (arg == "--frame-report") { if (!value(o.FrameReport)) return r; }
        else if (arg == "--data-dir") { if (!value(o.DataDir)) return r; }
        else if (arg == "--assets") { if (!value(o.Assets)) return r; }
        else if (arg == "--story") { if (!value(o.Story)) return r; }
        else if (arg == "--terms") { if (!value(o.Terms)) return r; }
        else if (arg == "--start-at") { if (!value(o.StartAt)) return r; }
        else if (arg == "--scene") { if (!value(o.Scene)) return r; }
        else if (arg == "--language") { if (!value(o.Language)) return r; }
        else if (arg == "--renderer") {
            if (!value(o.Renderer)) return r;
            if (o.Renderer != "automatic" && o.Renderer != "accelerated" && o.Renderer != "software") {
                r.Error = "--renderer wants accelerated, software or automatic";
                return r;
            }
        }
        else if (arg == "--size") {
            std::string size;
            if (!value(size)) return r;
            if (!ParseSize(size, o.Width, o.Height)) {
                r.Error = "--size wants WxH in pixels, e.g. 540x960";
                return r;
            }
            // Set only after a good parse; it tells a given 540x960 from the same default.
            o.HasSize = true;
        } else {
            r.Error = "unknown option '" + arg + "'";
            return r;
        }
    }
    // These checks do not return, so a later message replaces an earlier one: --headless with
    // --frame-report and no scenario reports the frame report's need.
    if (o.Headless && o.Scenario.empty()) r.Error = "--headless needs --scenario FILE";
    if (!o.FrameReport.empty() && o.Scenario.empty()) r.Error = "--frame-report needs --scenario FILE";
    if (!o.StartAt.empty() && !engine::Guid::Parse(o.StartAt)) r.Error = "--start-at wants a block GUID";
    // A scenario alone is enough to ask for a headless run.
    if (!o.Headless && !o.Scenario.empty()) o.Headless = true;
    return r;
}

} // namespace relay
