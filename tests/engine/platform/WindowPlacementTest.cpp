// The window's size fitted to its display: a remembered size larger than the display (window.json
// asking for 16384 x 16384) opens at the display's size, with a word of what was changed.
#include <gtest/gtest.h>

#include "engine/platform/WindowPlacement.h"

namespace {

TEST(WindowPlacementTest, ASizeLargerThanTheDisplayIsCutToIt) {
    struct Case {
        const char* Label;
        int Width, Height;               // asked for
        int DisplayWidth, DisplayHeight; // usable
        int FittedWidth, FittedHeight;
        const char* Notice;
    };
    const Case cases[] = {
        {"fits", 540, 960, 1920, 1080 - 40, 540, 960, ""},
        {"exactly the display", 1920, 1040, 1920, 1040, 1920, 1040, ""},
        {"huge", 16384, 16384, 1920, 1040, 1920, 1040,
         "a window of 16384 x 16384 is larger than the display (1920 x 1040); it opens at 1920 x 1040"},
        {"too tall only", 540, 2000, 1920, 1040, 540, 1040,
         "a window of 540 x 2000 is larger than the display (1920 x 1040); it opens at 540 x 1040"},
        {"a display that tells no size", 16384, 16384, 0, 0, 16384, 16384, ""},
    };
    for (const Case& c : cases) {
        engine::WindowPlacement asked;
        asked.Width = c.Width;
        asked.Height = c.Height;
        asked.HasPosition = true;
        asked.X = 10;
        std::string notice;
        engine::WindowPlacement fitted = engine::FitToDisplay(asked, c.DisplayWidth, c.DisplayHeight, &notice);
        EXPECT_EQ(fitted.Width, c.FittedWidth) << c.Label;
        EXPECT_EQ(fitted.Height, c.FittedHeight) << c.Label;
        EXPECT_EQ(fitted.X, 10) << c.Label << ": the place is kept";
        EXPECT_EQ(notice, c.Notice) << c.Label;
    }
}

} // namespace
