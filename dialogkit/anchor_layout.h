// Anchor layout: where each control of a resizable window goes when the
// window grows, computed from the control's rectangle in the dialog template
// and the window's new client size. Portable, so that it is tested without
// Windows; anchor_layout_win.h applies it to a window.
//
// Each edge of a control moves by a share of the room added to the client
// area beyond the template's size: a control bound to the left and top edges
// stays where it is, one bound to the right edge moves with it, one bound to
// both stretches. Shares between 0 and 100 % let controls side by side share
// the added room: two plots in a row take {0, 50} and {50, 100} of the added
// width and never overlap, since both compute the shared edge alike.
//
//   constexpr dialogkit::AnchorRule kRules[] = {
//       {IDC_PLOT, dialogkit::kFill},            // takes the added width and height
//       {IDC_CLOSE, dialogkit::kBottomRight},    // moves with the bottom-right corner
//   };
//
// The window never gets smaller than the template: its size is the minimum
// (Clamped), and placing for a smaller client area places as at the minimum.
#pragma once

#include <algorithm>
#include <span>

namespace dialogkit {

struct LayoutRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const LayoutRect&) const = default;
};

struct LayoutSize {
    int width = 0, height = 0;
    bool operator==(const LayoutSize&) const = default;
};

// Along one axis: the percent of the added room by which the near edge (left
// or top) and the far edge (right or bottom) move.
struct AxisAnchor {
    int nearShare = 0, farShare = 0;
};
inline constexpr AxisAnchor kStayNear{0, 0};     // bound to the left or top edge
inline constexpr AxisAnchor kStayFar{100, 100};  // bound to the right or bottom edge
inline constexpr AxisAnchor kStretch{0, 100};    // bound to both: takes the added room
inline constexpr AxisAnchor kCentre{50, 50};     // keeps its place relative to the middle
// The `part`-th of `parts` controls side by side, each taking an equal share.
constexpr AxisAnchor Share(int part, int parts) { return {100 * part / parts, 100 * (part + 1) / parts}; }

struct Anchor {
    AxisAnchor x, y;
};
inline constexpr Anchor kTopLeft{kStayNear, kStayNear};
inline constexpr Anchor kTopRight{kStayFar, kStayNear};
inline constexpr Anchor kBottomLeft{kStayNear, kStayFar};
inline constexpr Anchor kBottomRight{kStayFar, kStayFar};
inline constexpr Anchor kFill{kStretch, kStretch};
inline constexpr Anchor kTopStretch{kStretch, kStayNear};     // a row at the top that grows wider
inline constexpr Anchor kBottomStretch{kStretch, kStayFar};   // a row at the bottom that grows wider
inline constexpr Anchor kRightStretch{kStayFar, kStretch};    // a column on the right that grows taller

// A control's anchor by its id.
struct AnchorRule {
    int id;
    Anchor anchor;
};
// Every control whose template rectangle's top-left corner lies in `area`
// (the template's coordinates), unless a rule names it: a whole column or
// row of labels without ids moves as one.
struct AnchorZone {
    LayoutRect area;
    Anchor anchor;
};

// At least the minimum in each direction.
inline LayoutSize Clamped(LayoutSize client, LayoutSize minimum) {
    return {std::max(client.width, minimum.width), std::max(client.height, minimum.height)};
}

// Where a control laid out at `base` in a client area of `templateClient`
// goes in a client area of `client`.
inline LayoutRect PlaceAnchored(const LayoutRect& base, const Anchor& anchor, LayoutSize templateClient,
                                LayoutSize client) {
    const LayoutSize size = Clamped(client, templateClient);
    const int dx = size.width - templateClient.width, dy = size.height - templateClient.height;
    return {base.left + dx * anchor.x.nearShare / 100, base.top + dy * anchor.y.nearShare / 100,
            base.right + dx * anchor.x.farShare / 100, base.bottom + dy * anchor.y.farShare / 100};
}

// The anchor of control `id` at `base`: its rule, else the last zone that
// holds its top-left corner, else `fallback`.
inline Anchor AnchorFor(int id, const LayoutRect& base, std::span<const AnchorRule> rules,
                        std::span<const AnchorZone> zones, Anchor fallback = kTopLeft) {
    for (const AnchorRule& rule : rules) {
        if (rule.id == id) return rule.anchor;
    }
    Anchor anchor = fallback;
    for (const AnchorZone& zone : zones) {
        if (base.left >= zone.area.left && base.left < zone.area.right && base.top >= zone.area.top &&
            base.top < zone.area.bottom) {
            anchor = zone.anchor;
        }
    }
    return anchor;
}

}  // namespace dialogkit
