// The one DirectInput object and the one system-mouse device of the process,
// through DirectInput 8's ANSI interfaces. Made once while the main window is
// set up and never released: they live until the process ends.
#pragma once

#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0800
#endif
#include <windows.h>
#include <dinput.h>

#include "sampling_run.h"

namespace mouse_tester {

extern IDirectInput8A* directInput;
extern IDirectInputDevice8A* mouseDevice;

// Creates both objects and prepares the device for `window`. At the first
// step that fails, shows that step's message in a box owned by `window` and
// returns false; later steps do not run.
bool InitDirectInput(HINSTANCE instance, HWND window);

// The sampling run's view of mouseDevice.
class DirectInputMouse : public MouseDevice {
public:
    int32_t Acquire() override { return mouseDevice->Acquire(); }
    int32_t GetDeviceState(uint32_t size, void* data) override { return mouseDevice->GetDeviceState(size, data); }
    int32_t Unacquire() override { return mouseDevice->Unacquire(); }
};

}  // namespace mouse_tester
