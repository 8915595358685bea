// A stand-in for dinput8.dll that refuses the mouse tester's DirectInput
// set-up, so the end-to-end tests can see its failure path. Loaded instead of
// the system's when it sits next to the program and Wine is told to prefer
// native dinput8. FAILING_DINPUT8_STEP picks the step that fails: 1 (default)
// DirectInput8Create, 2 CreateDevice.
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <cstdlib>

namespace {

class RefusingDirectInput : public IDirectInput8A {
public:
    STDMETHOD(QueryInterface)(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(CreateDevice)(REFGUID, LPDIRECTINPUTDEVICE8A* device, LPUNKNOWN) override {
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

RefusingDirectInput refusingDirectInput;

}  // namespace

extern "C" HRESULT WINAPI DirectInput8Create(HINSTANCE, DWORD, REFIID, LPVOID* object, LPUNKNOWN) {
    const char* step = std::getenv("FAILING_DINPUT8_STEP");
    if (step != nullptr && std::atoi(step) == 2) {
        *object = static_cast<IDirectInput8A*>(&refusingDirectInput);
        return DI_OK;
    }
    *object = nullptr;
    return DIERR_OLDDIRECTINPUTVERSION;
}
