// A resizable dialog laid out by anchors (anchor_layout.h): the applier that
// moves the controls when the window's size changes.
//
// How a window uses it:
//   - the template has WS_THICKFRAME | WS_MAXIMIZEBOX (a sizing border and
//     the maximise box); its size in the template is the smallest size;
//   - OnInitDialog calls Capture(hwnd(), kRules, kZones) before anything
//     changes the window's size (a remembered place is restored after it);
//   - HandleMessage passes each message to Sizing first, which answers
//     WM_SIZE (Apply) and WM_GETMINMAXINFO (LimitMinimum):
//       if (auto reply = layout.Sizing(m)) return reply;
//
//   constexpr dialogkit::AnchorZone kZones[] = {   // in dialog units
//       {{440, 0, 1000, 1000}, dialogkit::kTopRight},  // the right column moves with the right edge
//   };
//
// A panel that changes its arrangement (a part shown only sometimes) gives
// its controls new template rectangles with SetBase and calls Apply.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

#include "anchor_layout.h"
#include "dialog.h"

namespace dialogkit {

class AnchorLayoutWin {
public:
    // Takes each child's rectangle now (the template's) as its base, the
    // client size now as the template's (the minimum), and each child's
    // anchor from `rules` and `zones`; zones are in dialog units.
    void Capture(HWND dialog, std::span<const AnchorRule> rules, std::span<const AnchorZone> zones);
    // Places every child for the client size now, in one step. Nothing while
    // the window is minimised (its client area is empty then).
    void Apply() const;
    // WM_GETMINMAXINFO: the window's size at the template's client size is
    // the smallest it can be dragged to.
    void LimitMinimum(LPARAM minMaxInfo) const;
    // WM_SIZE and WM_GETMINMAXINFO handled as above; nothing for others.
    Reply Sizing(const Message& m) const;
    // Control `id`'s template rectangle, in dialog units, is `dialogUnits`
    // from now on, with `anchor`.
    void SetBase(int id, const RECT& dialogUnits, const Anchor& anchor);
    // `control`'s template rectangle in pixels; empty for a window it does
    // not lay out.
    LayoutRect BaseOf(HWND control) const;
    // The rectangle of `dialogUnits` in the template's pixels.
    LayoutRect ToPixels(const RECT& dialogUnits) const;

    LayoutSize templateClient() const { return template_; }
    // The window's outer size at the template's client size.
    LayoutSize minimumWindow() const { return minimumWindow_; }

private:
    struct Item {
        HWND control;
        LayoutRect base;
        Anchor anchor;
    };
    HWND dialog_ = nullptr;
    LayoutSize template_;
    LayoutSize minimumWindow_;
    std::vector<Item> items_;
};

}  // namespace dialogkit
