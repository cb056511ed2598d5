#pragma once
// Where the window stands on the desktop: its size and place while neither maximised nor full
// screen (so a restored window comes back to it), and whether it is maximised or full screen.
// The app keeps it between runs; the platform checks that the place is still on a display.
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
