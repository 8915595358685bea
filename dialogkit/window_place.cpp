/*
 * Turns a window's place into one line of text and back, and fits a place read back to the work
 * areas it is given. Parsing yields nothing at the first broken rule, so no half-filled place gets
 * out. Fitting picks a home monitor by overlap, then settles the size, and only then judges the
 * title bar, since that test uses the final width.
 */
#include "window_place.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace dialogkit {

namespace {

constexpr int kMaxExtent = 100000;

int64_t Overlap(const LayoutRect& a, const LayoutRect& b) {
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Rectangles apart in both directions give two negative extents, whose product would count as
    // an overlap without this test.
    return w > 0 && h > 0 ? w * h : 0;
}

// `value` moved as little as needed to lie between `low` and `high`.
int Within(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

std::string FormatWindowPlace(const WindowPlace& place) {
    return std::to_string(place.normal.left) + " " + std::to_string(place.normal.top) + " " +
           std::to_string(place.normal.width()) + " " + std::to_string(place.normal.height()) + " " +
           (place.maximized ? "1" : "0");
}

std::optional<WindowPlace> ParseWindowPlace(std::string_view text) {
    int values[5] = {};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int& value : values) {
        while (at < end && *at == ' ') ++at;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || next == at) return std::nullopt;
        at = next;
        if (at < end && *at != ' ') return std::nullopt;
    }
    while (at < end && *at == ' ') ++at;
    if (at != end) return std::nullopt;
    const auto [left, top, width, height, maximized] = values;
    if (width <= 0 || height <= 0 || width >= kMaxExtent || height >= kMaxExtent) return std::nullopt;
    // With these limits left + width stays below 200,000, so the sums below cannot overflow.
    if (left <= -kMaxExtent || left >= kMaxExtent || top <= -kMaxExtent || top >= kMaxExtent) return std::nullopt;
    if (maximized != 0 && maximized != 1) return std::nullopt;
    return WindowPlace{{left, top, left + width, top + height}, maximized == 1};
}

WindowPlace FitOnScreen(const WindowPlace& saved, std::span<const LayoutRect> workAreas, LayoutSize minimum,
                        int grip) {
    if (workAreas.empty()) return saved;
    // The monitor the window overlaps most; the primary one when none.
    const LayoutRect* home = &workAreas.front();
    int64_t best = 0;
    for (const LayoutRect& area : workAreas) {
        const int64_t overlap = Overlap(saved.normal, area);
        if (overlap > best) {
            best = overlap;
            home = &area;
        }
    }
    // The minimum wins over the work area: a minimum of 400 on an area 300 wide gives 400.
    const int width = std::min(std::max(saved.normal.width(), minimum.width), std::max(home->width(), minimum.width));
    const int height =
        std::min(std::max(saved.normal.height(), minimum.height), std::max(home->height(), minimum.height));
    LayoutRect placed{saved.normal.left, saved.normal.top, saved.normal.left + width, saved.normal.top + height};
    // The title bar must be on a screen, enough of it to grab.
    const LayoutRect titleBar{placed.left, placed.top, placed.right, placed.top + grip};
    bool grabbable = false;
    for (const LayoutRect& area : workAreas) {
        const int64_t visible = Overlap(titleBar, area);
        // With a grip of 24 and a width of 800 this asks for 72 * 24 = 1728 visible pixels on one
        // monitor, with the top edge not above it.
        if (visible >= static_cast<int64_t>(std::min(width, 3 * grip)) * grip && placed.top >= area.top) {
            grabbable = true;
        }
    }
    if (!grabbable) {
        // A window wider than the home area gets its left edge at the area's left, because the
        // upper limit then falls back to it.
        const int left = Within(placed.left, home->left, std::max(home->left, home->right - width));
        const int top = Within(placed.top, home->top, std::max(home->top, home->bottom - height));
        placed = {left, top, left + width, top + height};
    }
    return {placed, saved.maximized};
}

}  // namespace dialogkit
