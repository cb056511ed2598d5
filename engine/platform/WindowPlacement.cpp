/*
 * Shrinks a window's size to the display's where it is larger, leaving position and state flags as
 * they were, and puts a changed size into words.
 */
#include "engine/platform/WindowPlacement.h"

#include <algorithm>

namespace engine {

WindowPlacement FitToDisplay(const WindowPlacement& place, int displayWidth, int displayHeight, std::string* notice) {
    WindowPlacement fitted = place;
    if (displayWidth <= 0 || displayHeight <= 0) return fitted; // a display that tells no size
    // Each side is cut on its own: 1200 x 900 on a 1000 x 1000 display becomes 1000 x 900.
    fitted.Width = std::min(place.Width, displayWidth);
    fitted.Height = std::min(place.Height, displayHeight);
    if (notice && (fitted.Width != place.Width || fitted.Height != place.Height))
        *notice = "a window of " + std::to_string(place.Width) + " x " + std::to_string(place.Height) +
                  " is larger than the display (" + std::to_string(displayWidth) + " x " + std::to_string(displayHeight) +
                  "); it opens at " + std::to_string(fitted.Width) + " x " + std::to_string(fitted.Height);
    return fitted;
}

} // namespace engine
