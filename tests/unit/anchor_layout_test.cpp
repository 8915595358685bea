// The anchor layout: each kind of anchor at a grown window, controls that
// share a row never overlapping, no window smaller than its template, and
// the anchor a control gets from its rule or its zone.
#include <gtest/gtest.h>

#include "anchor_layout.h"

namespace dialogkit {
namespace {

// The tests feed hand-worked rectangles to PlaceAnchored, Clamped and AnchorFor and compare the
// results exactly. The first three tests cover where a control lands and how small a window may
// be, and the last covers which anchor a control is given. kTemplate is the size at which no
// control moves, so an expected rectangle is kBase plus the client's growth over it: a 600 x 500
// client adds 200 to each moving edge.
constexpr LayoutSize kTemplate{400, 300};
constexpr LayoutRect kBase{10, 20, 110, 70};  // 100 x 50 at (10, 20)

TEST(AnchorLayout, EachAnchorFollowsItsEdges) {
    const struct {
        const char* name;
        Anchor anchor;
        LayoutSize client;
        LayoutRect placed;
    } cases[] = {
        {"the template's size: every control where it was", kFill, {400, 300}, {10, 20, 110, 70}},
        {"top-left stays", kTopLeft, {600, 500}, {10, 20, 110, 70}},
        {"top-right moves right", kTopRight, {600, 500}, {210, 20, 310, 70}},
        {"bottom-left moves down", kBottomLeft, {600, 500}, {10, 220, 110, 270}},
        {"bottom-right moves both ways", kBottomRight, {600, 500}, {210, 220, 310, 270}},
        {"fill stretches both ways", kFill, {600, 500}, {10, 20, 310, 270}},
        {"a top row grows wider only", kTopStretch, {600, 500}, {10, 20, 310, 70}},
        {"a bottom row grows wider and moves down", kBottomStretch, {600, 500}, {10, 220, 310, 270}},
        {"a right column grows taller", kRightStretch, {600, 500}, {210, 20, 310, 270}},
        {"centred: half the room", Anchor{kCentre, kCentre}, {600, 500}, {110, 120, 210, 170}},
        {"smaller than the template: placed as at the template", kBottomRight, {300, 100}, {10, 20, 110, 70}},
        {"narrower but taller: only the height counts", kBottomRight, {200, 400}, {10, 120, 110, 170}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceAnchored(kBase, c.anchor, kTemplate, c.client), c.placed);
    }
}

TEST(AnchorLayout, ControlsSharingARowNeitherOverlapNorLeaveAGap) {
    // Three plots side by side with 6 pixels between them, at odd sizes.
    const LayoutRect bases[] = {{10, 10, 100, 200}, {106, 10, 196, 200}, {202, 10, 292, 200}};
    // The widths add 1, 2, 33, 697 and 1300 pixels to the 300 of the template. Most of these do
    // not divide by three, so a plot's right edge and its neighbour's left edge must round their
    // common third the same way, or the gap of 6 would change by a pixel.
    for (int width : {301, 302, 333, 997, 1600}) {
        SCOPED_TRACE(width);
        LayoutRect placed[3];
        for (int i = 0; i < 3; ++i) placed[i] = PlaceAnchored(bases[i], {Share(i, 3), kStretch}, {300, 300}, {width, 500});
        for (int i = 0; i < 2; ++i) EXPECT_EQ(placed[i + 1].left - placed[i].right, 6);
        EXPECT_EQ(width - placed[2].right, 8) << "the last keeps its margin to the right edge";
        EXPECT_EQ(placed[0].bottom, 400);
    }
}

TEST(AnchorLayout, TheTemplateIsTheMinimum) {
    // Each axis is raised to the template on its own: a width of 200 becomes 400 while the height
    // of 500 is kept.
    EXPECT_EQ(Clamped({200, 500}, kTemplate), (LayoutSize{400, 500}));
    EXPECT_EQ(Clamped({900, 100}, kTemplate), (LayoutSize{900, 300}));
    EXPECT_EQ(Clamped({900, 700}, kTemplate), (LayoutSize{900, 700}));
}

TEST(AnchorLayout, ARuleOutranksAZoneAndTheLastZoneWins) {
    const AnchorRule rules[] = {{7, kFill}};
    // The zones overlap where x is 300 to 400 and y is 250 to 300, so the base at (310, 260) shows
    // which one wins. The rule for id 7 is tried at (310, 10), inside the first zone, where
    // top-right would come out if zones were asked first.
    const AnchorZone zones[] = {{{300, 0, 400, 300}, kTopRight}, {{0, 250, 400, 300}, kBottomLeft}};
    const struct {
        const char* name;
        int id;
        LayoutRect base;
        AxisAnchor x, y;
    } cases[] = {
        {"by its rule, wherever it is", 7, {310, 10, 320, 20}, kStretch, kStretch},
        {"a label in the right column", -1, {310, 10, 320, 20}, kStayFar, kStayNear},
        {"a label in the bottom row", -1, {10, 260, 50, 270}, kStayNear, kStayFar},
        {"in both: the later zone", -1, {310, 260, 320, 270}, kStayNear, kStayFar},
        {"in none: top-left", -1, {10, 10, 50, 20}, kStayNear, kStayNear},
        {"a zone's right edge is outside it", -1, {400, 10, 410, 20}, kStayNear, kStayNear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Anchor a = AnchorFor(c.id, c.base, rules, zones);
        EXPECT_EQ(a.x.nearShare, c.x.nearShare);
        EXPECT_EQ(a.x.farShare, c.x.farShare);
        EXPECT_EQ(a.y.nearShare, c.y.nearShare);
        EXPECT_EQ(a.y.farShare, c.y.farShare);
    }
}

}  // namespace
}  // namespace dialogkit
