#pragma once
// Where the window stands on the desktop: its size and place while neither maximised nor full
// screen (so a restored window comes back to it), and whether it is maximised or full screen.
// The app keeps it between runs; the platform checks that the place is still on a display.
#include <string>

namespace engine {

struct WindowPlacement {
    int Width = 540;
    int Height = 960;
    bool HasPosition = false; // false: centred on the first display
    int X = 0;
    int Y = 0;
    bool Maximized = false;
    bool Fullscreen = false;
};

} // namespace engine

namespace engine {

// The placement with a size that fits a display of the given usable size (each side at most
// the display's, at least the window's minimum when the display has room for it). A window
// bigger than its display is no window anyone can use, and the memory for its pixels grows with
// its area: 16384 x 16384 is a gigabyte. `notice` says what was changed, empty when nothing.
WindowPlacement FitToDisplay(const WindowPlacement& place, int displayWidth, int displayHeight, std::string* notice);

} // namespace engine
