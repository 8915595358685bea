// What the mouse tester core needs from its window: a few operations on a
// control given by its dialog id. The Win32 layer implements them with the
// real calls; the unit tests with a recording fake.
#pragma once

#include <cstdint>

namespace mouse_tester {

// Control messages the core sends, with their common-controls values (the
// Win32 layer checks them against the SDK's at compile time).
inline constexpr uint32_t kWmSetRedraw = 0x000B;
inline constexpr uint32_t kPbmSetRange = 0x0401;  // WM_USER + 1
inline constexpr uint32_t kPbmSetPos = 0x0402;    // WM_USER + 2
inline constexpr uint32_t kPbmSetStep = 0x0404;   // WM_USER + 4
inline constexpr uint32_t kPbmStepIt = 0x0405;    // WM_USER + 5
inline constexpr uint32_t kTbmSetPos = 0x0405;    // WM_USER + 5
inline constexpr uint32_t kTbmSetRange = 0x0406;  // WM_USER + 6

// lParam of PBM_SETRANGE / TBM_SETRANGE: minimum in the low word, maximum in the high word.
constexpr intptr_t RangeParam(uint16_t minimum, uint16_t maximum) {
    return static_cast<intptr_t>(static_cast<uint32_t>(minimum) | (static_cast<uint32_t>(maximum) << 16));
}

class MouseControls {
public:
    virtual ~MouseControls() = default;

    // SetWindowTextA on the control.
    virtual void SetText(int id, const char* text) = 0;
    // SendMessageA to the control; its answer.
    virtual intptr_t Send(int id, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // Shows or hides the control at once (ShowWindow).
    virtual void Show(int id, bool visible) = 0;
    // EnableWindow.
    virtual void Enable(int id, bool enable) = 0;
    // SetFocus.
    virtual void Focus(int id) = 0;
    // Sets or clears WS_VISIBLE in the control's GWL_STYLE only: no move,
    // no resize, no repaint.
    virtual void SetVisibleStyle(int id, bool visible) = 0;
    // InvalidateRect on the whole client area of the control, erasing.
    virtual void Invalidate(int id) = 0;
    // The window's data exchange from the controls into the options.
    virtual void ExchangeFromControls() = 0;
};

}  // namespace mouse_tester
