// The memory device context that holds the picture sheet for the copies to
// the window. It is kept from one drawing step to the next with the picture
// selected: creating a context and selecting the picture for every key event
// cost more under Wine than the copies themselves. Created at the first step,
// deleted with the window.
#pragma once

#include <windows.h>

namespace keyboard_tester {

class SheetContext {
public:
    SheetContext() = default;
    ~SheetContext();
    SheetContext(const SheetContext&) = delete;
    SheetContext& operator=(const SheetContext&) = delete;

    // The context, compatible with `window`, with `picture` selected (or, when
    // there is none, the context's own bitmap).
    HDC Select(HDC window, HBITMAP picture);
    // Before `picture` is deleted: a bitmap selected into a context cannot be.
    void Forget(HBITMAP picture);

private:
    HDC dc_ = nullptr;
    HGDIOBJ ownBitmap_ = nullptr;  // selected into the context when it was made
    HBITMAP selected_ = nullptr;   // the picture it holds now, null: its own
};

}  // namespace keyboard_tester
