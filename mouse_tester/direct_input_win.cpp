/*
 * Builds the process's DirectInput object and system-mouse device in four dependent steps,
 * stopping with a message at the first failure. The results go into two globals that
 * DirectInputMouse dereferences without a check, so InitDirectInput must have succeeded before a
 * sampling run uses the device.
 */
#include "direct_input_win.h"

#include <cstddef>
#include <string>

#include "dialog.h"

namespace mouse_tester {

// The core's record must match the one c_dfDIMouse2 fills.
static_assert(sizeof(mouse_tester::DIMOUSESTATE2) == sizeof(::DIMOUSESTATE2));
static_assert(offsetof(mouse_tester::DIMOUSESTATE2, lZ) == offsetof(::DIMOUSESTATE2, lZ));
static_assert(offsetof(mouse_tester::DIMOUSESTATE2, rgbButtons) == offsetof(::DIMOUSESTATE2, rgbButtons));
static_assert(kDiErrInputLost == static_cast<int32_t>(DIERR_INPUTLOST));
static_assert(kDiErrNotAcquired == static_cast<int32_t>(DIERR_NOTACQUIRED));

IDirectInput8A* directInput = nullptr;
IDirectInputDevice8A* mouseDevice = nullptr;

namespace {

// Always returns false, so a failing step can show its message and leave in one statement.
bool Fail(HWND window, const wchar_t* text) {
    const std::wstring caption = dialogkit::ExecutableBaseName();
    MessageBoxW(window, text, caption.c_str(), MB_OK);
    return false;
}

}  // namespace

bool InitDirectInput(HINSTANCE instance, HWND window) {
    if (FAILED(DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                  reinterpret_cast<void**>(&directInput), nullptr))) {
        return Fail(window, L"Call DirectInputCreate() Fail");
    }
    if (FAILED(directInput->CreateDevice(GUID_SysMouse, &mouseDevice, nullptr))) {
        return Fail(window, L"Call CreateDevice() Fail");
    }
    // Fixes the layout that GetDeviceState fills; DirectInput needs a data format before the
    // device can be acquired.
    if (FAILED(mouseDevice->SetDataFormat(&c_dfDIMouse2))) {
        return Fail(window, L"Call SetDataFormat() Fail");
    }
    // Other programs keep receiving the mouse, and the device is lost whenever the window leaves
    // the foreground, so it must then be acquired again.
    if (FAILED(mouseDevice->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
        return Fail(window, L"Call SetCooperativeLevel() Fail");
    }
    return true;
}

}  // namespace mouse_tester
