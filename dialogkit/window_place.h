// A window's size and place remembered for the next start, portable: the
// text it is saved as, read back leniently, and a saved place fitted to the
// screens there are now, so that a window saved on a monitor that has gone
// (or in a resolution no longer set) opens where it can be seen. The place
// is the only thing saved: nothing the user typed is.
//
// The saved text is one line of five decimal numbers separated by spaces:
// left, top, width, height of the window's normal (not maximised) place in
// screen pixels, and 1 when it was maximised, 0 otherwise:
//
//   120 80 1280 800 0
//
// window_place_win.h keeps it per user (the registry, or an INI file).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "anchor_layout.h"

namespace dialogkit {

struct WindowPlace {
    LayoutRect normal;       // the place it has when not maximised
    bool maximized = false;
    bool operator==(const WindowPlace&) const = default;
};

std::string FormatWindowPlace(const WindowPlace& place);

// Nothing when the text is not five whole numbers with a width and height
// above 0 and below 100,000 and a last number of 0 or 1; spaces around are
// allowed.
std::optional<WindowPlace> ParseWindowPlace(std::string_view text);

// `saved` as it may be shown on screens whose work areas are `workAreas`
// (the first is the primary monitor's): at least `minimum` and at most the
// work area it ends up on in size; a place whose title bar (its top `grip`
// pixels) does not lie on any work area far enough to be grabbed comes back
// onto the monitor it overlaps most, or the primary one, moved as little as
// needed. Without work areas `saved` is returned as it is.
WindowPlace FitOnScreen(const WindowPlace& saved, std::span<const LayoutRect> workAreas, LayoutSize minimum,
                        int grip = 24);

}  // namespace dialogkit
