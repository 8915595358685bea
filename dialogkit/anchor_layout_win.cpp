#include "anchor_layout_win.h"

namespace dialogkit {

namespace {

LayoutRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

LayoutRect AnchorLayoutWin::ToPixels(const RECT& dialogUnits) const {
    RECT r = dialogUnits;
    MapDialogRect(dialog_, &r);
    return FromRect(r);
}

void AnchorLayoutWin::Capture(HWND dialog, std::span<const AnchorRule> rules, std::span<const AnchorZone> zones) {
    dialog_ = dialog;
    items_.clear();
    RECT client{}, outer{};
    GetClientRect(dialog, &client);
    GetWindowRect(dialog, &outer);
    template_ = {client.right, client.bottom};
    minimumWindow_ = {outer.right - outer.left, outer.bottom - outer.top};
    std::vector<AnchorZone> zonesInPixels;
    for (const AnchorZone& zone : zones) {
        const RECT units{zone.area.left, zone.area.top, zone.area.right, zone.area.bottom};
        zonesInPixels.push_back({ToPixels(units), zone.anchor});
    }
    // Only the dialog's own children: a combo box's edit and list are its children, not ours.
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
        const LayoutRect base = FromRect(r);
        // A control without an id has 0xFFFF (-1 in the template) as its id.
        const int id = static_cast<short>(GetDlgCtrlID(child));
        items_.push_back({child, base, AnchorFor(id, base, rules, zonesInPixels)});
    }
}

void AnchorLayoutWin::Apply() const {
    if (dialog_ == nullptr || IsIconic(dialog_) || items_.empty()) return;
    RECT client{};
    GetClientRect(dialog_, &client);
    const LayoutSize size{client.right, client.bottom};
    HDWP defer = BeginDeferWindowPos(static_cast<int>(items_.size()));
    for (const Item& item : items_) {
        const LayoutRect r = PlaceAnchored(item.base, item.anchor, template_, size);
        if (defer != nullptr) {
            defer = DeferWindowPos(defer, item.control, nullptr, r.left, r.top, r.width(), r.height(),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (defer != nullptr) EndDeferWindowPos(defer);
    // Group boxes and labels draw only their own area: the parts of the
    // window they left behind are painted again, now, so that what the
    // window shows next is drawn in the new places.
    RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void AnchorLayoutWin::LimitMinimum(LPARAM minMaxInfo) const {
    if (dialog_ == nullptr || minimumWindow_.width == 0) return;
    auto* info = reinterpret_cast<MINMAXINFO*>(minMaxInfo);
    info->ptMinTrackSize.x = minimumWindow_.width;
    info->ptMinTrackSize.y = minimumWindow_.height;
}

LayoutRect AnchorLayoutWin::BaseOf(HWND control) const {
    for (const Item& item : items_) {
        if (item.control == control) return item.base;
    }
    return {};
}

Reply AnchorLayoutWin::Sizing(const Message& m) const {
    switch (m.id) {
        case WM_SIZE:
            Apply();
            return kHandled;
        case WM_GETMINMAXINFO:
            LimitMinimum(m.lParam);
            return kHandled;
        default:
            return kDefaultProcessing;
    }
}

void AnchorLayoutWin::SetBase(int id, const RECT& dialogUnits, const Anchor& anchor) {
    const HWND control = GetDlgItem(dialog_, id);
    for (Item& item : items_) {
        if (item.control != control) continue;
        item.base = ToPixels(dialogUnits);
        item.anchor = anchor;
    }
}

}  // namespace dialogkit
