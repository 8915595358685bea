/*
 * Makes one memory context on first use and changes its selection only when another picture is
 * asked for; Forget and the destructor first put the context's own bitmap back.
 */
#include "sheet_context_win.h"

namespace keyboard_tester {

SheetContext::~SheetContext() {
    if (dc_ == nullptr) return;
    Forget(selected_);
    DeleteDC(dc_);
}

HDC SheetContext::Select(HDC window, HBITMAP picture) {
    if (dc_ == nullptr) {
        dc_ = CreateCompatibleDC(window);
        if (dc_ == nullptr) return nullptr;
        ownBitmap_ = GetCurrentObject(dc_, OBJ_BITMAP);
    }
    if (picture != selected_) {
        SelectObject(dc_, picture != nullptr ? static_cast<HGDIOBJ>(picture) : ownBitmap_);
        selected_ = picture;
    }
    return dc_;
}

void SheetContext::Forget(HBITMAP picture) {
    if (dc_ == nullptr || picture == nullptr || picture != selected_) return;
    SelectObject(dc_, ownBitmap_);
    // Without this, a later bitmap given the same handle value would pass for the one already
    // selected.
    selected_ = nullptr;
}

}  // namespace keyboard_tester
