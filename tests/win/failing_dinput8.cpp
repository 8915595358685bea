// A stand-in for dinput8.dll that refuses the mouse tester's DirectInput
// set-up, so the end-to-end tests can see its failure path. Loaded instead of
// the system's when it sits next to the program and Wine is told to prefer
// native dinput8. FAILING_DINPUT8_STEP picks the step that fails: 1 (default)
// DirectInput8Create, 2 CreateDevice, 3 SetDataFormat, 4 SetCooperativeLevel.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <cstdlib>

namespace {

// Read afresh at each step. Text that is not a number gives 0, which fails at DirectInput8Create
// just as 1 does; a number above 4 matches no step, so every one of the four succeeds.
int FailingStep() {
    const char* step = std::getenv("FAILING_DINPUT8_STEP");
    return step != nullptr ? std::atoi(step) : 1;
}

// A mouse device that refuses its data format at step 3, or its cooperative
// level at step 4; the program calls nothing else before it gives up.
class RefusingDevice : public IDirectInputDevice8A {
public:
    // COM expects the out pointer to be null when an interface is refused.
    STDMETHOD(QueryInterface)(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The device is a static object, so references are not counted and Release destroys nothing.
    // Callers may take and drop as many as they like.
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // The interface's methods are pure virtual, so each needs a body before the class can be
    // instantiated. Those that play no part in the four steps report E_NOTIMPL.
    STDMETHOD(GetCapabilities)(LPDIDEVCAPS) override { return E_NOTIMPL; }
    STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetProperty)(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
    STDMETHOD(SetProperty)(REFGUID, LPCDIPROPHEADER) override { return E_NOTIMPL; }
    STDMETHOD(Acquire)() override { return DIERR_NOTINITIALIZED; }
    // DI_NOEFFECT is a success code, telling the caller that the device was not acquired to begin
    // with.
    STDMETHOD(Unacquire)() override { return DI_NOEFFECT; }
    STDMETHOD(GetDeviceState)(DWORD, LPVOID) override { return DIERR_NOTACQUIRED; }
    STDMETHOD(GetDeviceData)(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return DIERR_NOTACQUIRED; }
    // Step 4 has to get past this call, so the format is refused at step 3 alone. The format
    // itself is not looked at.
    STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT) override {
        return FailingStep() == 3 ? DIERR_INVALIDPARAM : DI_OK;
    }
    STDMETHOD(SetEventNotification)(HANDLE) override { return E_NOTIMPL; }
    // Reached with step 4 after SetDataFormat has succeeded. The error is a plain COM code,
    // distinct from the DIERR_INVALIDPARAM of step 3, so the two failures can be told apart.
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override {
        return FailingStep() == 4 ? E_HANDLE : DI_OK;
    }
    STDMETHOD(GetObjectInfo)(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEA) override { return E_NOTIMPL; }
    STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(CreateEffect)(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override { return E_NOTIMPL; }
    STDMETHOD(EnumEffects)(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetEffectInfo)(LPDIEFFECTINFOA, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(GetForceFeedbackState)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SendForceFeedbackCommand)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumCreatedEffectObjects)(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(Escape)(LPDIEFFESCAPE) override { return E_NOTIMPL; }
    STDMETHOD(Poll)() override { return E_NOTIMPL; }
    STDMETHOD(SendDeviceData)(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumEffectsInFile)(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(WriteEffectToFile)(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(BuildActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetImageInfo)(LPDIDEVICEIMAGEINFOHEADERA) override { return E_NOTIMPL; }
};

// One device is handed to every caller. It has no fields, so nothing carries over from one use to
// the next.
RefusingDevice refusingDevice;

// The object that a successful DirectInput8Create hands out. Its one working method is
// CreateDevice, which either fails at step 2 or leads on to the device for steps 3 and 4.
class RefusingDirectInput : public IDirectInput8A {
public:
    STDMETHOD(QueryInterface)(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // The requested GUID is ignored, so whichever device is asked for, the same one is returned.
    STDMETHOD(CreateDevice)(REFGUID, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN) override {
        // The test is for 3 and above because the later steps need a device to fail on. Step 2
        // falls through to a null pointer and DIERR_DEVICENOTREG.
        if (FailingStep() >= 3) {
            *device = &refusingDevice;
            return DI_OK;
        }
        *device = nullptr;
        return DIERR_DEVICENOTREG;
    }
    STDMETHOD(EnumDevices)(DWORD, LPDIENUMDEVICESCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetDeviceStatus)(REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(HINSTANCE, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(FindDevice)(REFGUID, LPCSTR, LPGUID) override { return E_NOTIMPL; }
    STDMETHOD(EnumDevicesBySemantics)(LPCSTR, LPDIACTIONFORMATA, LPDIENUMDEVICESBYSEMANTICSCBA, LPVOID,
                                      DWORD) override {
        return E_NOTIMPL;
    }
    STDMETHOD(ConfigureDevices)(LPDICONFIGUREDEVICESCALLBACK, LPDICONFIGUREDEVICESPARAMSA, DWORD, LPVOID) override {
        return E_NOTIMPL;
    }
};

// Static like the device, which is why its Release can leave it alone.
RefusingDirectInput refusingDirectInput;

}  // namespace

// The requested interface id is ignored and the ANSI interface returned, so the calling program
// must be one that uses IDirectInput8A.
extern "C" HRESULT WINAPI DirectInput8Create(HINSTANCE, DWORD, REFIID, LPVOID* object, LPUNKNOWN) {
    // Steps 2, 3 and 4 all need this call to succeed. With 2 the caller gets the object and fails
    // at CreateDevice; with 1 it gets null and the version error here.
    if (FailingStep() >= 2) {
        *object = static_cast<IDirectInput8A*>(&refusingDirectInput);
        return DI_OK;
    }
    *object = nullptr;
    return DIERR_OLDDIRECTINPUTVERSION;
}
