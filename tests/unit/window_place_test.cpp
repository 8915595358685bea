// A window's remembered place: the saved text both ways and what is not one,
// and a saved place fitted to the screens there are at the next start.
#include <gtest/gtest.h>

#include <vector>

#include "window_place.h"

namespace dialogkit {
namespace {

// A place is saved as left, top, width, height and a 0 or 1 for maximized, whereas LayoutRect
// holds four edges: -200 - (-1800) gives the width 1600 and 1040 - 40 the height 1000.
TEST(WindowPlace, TheSavedTextReadsBackAndAnythingElseIsNone) {
    const WindowPlace place{{-1800, 40, -200, 1040}, true};
    EXPECT_EQ(FormatWindowPlace(place), "-1800 40 1600 1000 1");
    EXPECT_EQ(ParseWindowPlace(FormatWindowPlace(place)), place);
    // Blanks around the text are accepted, and the edges are rebuilt from the size: 120 + 1280 =
    // 1400 and 80 + 800 = 880.
    EXPECT_EQ(ParseWindowPlace("  120 80 1280 800 0 "), (WindowPlace{{120, 80, 1400, 880}, false}));
    // Each text breaks one rule: five fields and no more, a positive size within limits, a flag of
    // 0 or 1, blanks as separators, nothing but digits and sign in a number, and no overflow.
    for (const char* text : {"", "120 80 1280 800", "120 80 1280 800 0 5", "120 80 0 800 0", "120 80 1280 -5 0",
                             "120 80 1280 800 2", "120,80,1280,800,0", "120 80 1280 800 0x", "x 80 1280 800 0",
                             "120 80 100000 800 0", "99999999999 80 1280 800 0"}) {
        EXPECT_FALSE(ParseWindowPlace(text).has_value()) << '"' << text << '"';
    }
}

// In the table a place that is moved keeps its size: 700 rows far below the screen end at its
// bottom edge 1040, so they start at 340. One that is too small grows from its top left corner,
// 100 + 920 = 1020 and 50 + 600 = 650.
TEST(WindowPlace, ASavedPlaceComesBackOnScreen) {
    const std::vector<LayoutRect> oneScreen{{0, 0, 1920, 1040}};
    const std::vector<LayoutRect> twoScreens{{0, 0, 1920, 1040}, {-1280, 0, 0, 984}};
    const LayoutSize minimum{920, 600};
    const struct {
        const char* name;
        const std::vector<LayoutRect>& screens;
        LayoutRect saved, placed;
    } cases[] = {
        {"on screen: as saved", oneScreen, {100, 50, 1100, 750}, {100, 50, 1100, 750}},
        {"partly off the right edge but grabbable: as saved", oneScreen, {1500, 50, 2500, 750}, {1500, 50, 2500, 750}},
        {"on the second monitor: as saved", twoScreens, {-1200, 10, -200, 710}, {-1200, 10, -200, 710}},
        {"on a monitor that has gone: back on the primary", oneScreen, {-1200, 10, -200, 710}, {0, 10, 1000, 710}},
        {"far below every screen", oneScreen, {300, 5000, 1300, 5700}, {300, 340, 1300, 1040}},
        {"its title bar above the screen", oneScreen, {300, -300, 1300, 400}, {300, 0, 1300, 700}},
        {"smaller than the minimum: the minimum", oneScreen, {100, 50, 300, 150}, {100, 50, 1020, 650}},
        {"larger than the screen: the screen's size", oneScreen, {0, 0, 4000, 3000}, {0, 0, 1920, 1040}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlace fitted = FitOnScreen({c.saved, true}, c.screens, minimum);
        EXPECT_EQ(fitted.normal, c.placed);
        // Fitting changes the normal rectangle and has to carry the maximized flag through.
        EXPECT_TRUE(fitted.maximized);
    }
    // With no screens to fit to, the place comes back unchanged, even though 5 x 5 is below the
    // minimum.
    EXPECT_EQ(FitOnScreen({{5, 5, 10, 10}, false}, {}, minimum).normal, (LayoutRect{5, 5, 10, 10}));
}

}  // namespace
}  // namespace dialogkit
