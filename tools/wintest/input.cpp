// wintest verbs: input, sent (SendInput) and watched (a hook, a window, DirectInput).
//   keys EVENT...                   one SendInput call; EVENT is VK[:SCAN][:FLAGS]
//                                   with FLAGS of e (extended), d (down only),
//                                   u (up only); without d or u: down and up
//   cursor X Y                      SetCursorPos: the pointer jumps, which Wine's
//                                   DirectInput does not count as motion
//   hook MS                         install a WH_KEYBOARD_LL hook for MS ms and
//                                   print every event it sees
//   sink MS [TITLE]                 show a window for MS ms and print the keys,
//                                   mouse moves, wheel turns and buttons it receives
//   dimouse MS [TITLE]              show a window for MS ms and print what the
//                                   DirectInput system mouse reports to it
//                                   (non-exclusive, foreground)
//   mouse move N PERIOD_US DX DY    N relative moves by SendInput, each
//                                   PERIOD_US after the one before (a busy-wait
//                                   on the performance counter), at least
//                                   125 us: no mouse reports faster than 8 kHz
//                                   (PERIOD_US "unpaced": as fast as SendInput
//                                   goes, for the benchmarks, never a test)
//   mouse wheel N PERIOD_US DELTA   N wheel events of DELTA (120 a notch)
//   mouse tilt N PERIOD_US DELTA    N tilt-wheel events (MOUSEEVENTF_HWHEEL) of DELTA, positive right
//   mouse press BUTTON HOLD_MS GAP_MS   BUTTON 1 left, 2 right, 3 middle,
//                                   4 X1, 5 X2: down, HOLD_MS, up, GAP_MS,
//                                   down, HOLD_MS, up
//   mouse click BUTTON HOLD_MS      one press: down, HOLD_MS, up, where the
//                                   cursor is
//                                   (each answers with the events sent, the
//                                   seconds they took and, for move and wheel,
//                                   the rate without the first 100 ms of
//                                   motion and pauses over 100 ms)
#include "wintest.h"

#define DIRECTINPUT_VERSION 0x0800
#include <dinput.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace wintest {
namespace {

std::string CmdKeys(const Args& a) {
  std::vector<INPUT> inputs;
  for (size_t i = 1; i < a.size(); ++i) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
      size_t colon = a[i].find(L':', start);
      parts.push_back(a[i].substr(start, colon - start));
      if (colon == std::wstring::npos) break;
      start = colon + 1;
    }
    long long vk = 0, scan = 0;
    if (!ParseNumber(parts[0], vk) || (parts.size() > 1 && !ParseNumber(parts[1], scan)))
      return Error("bad key event \"" + Utf8(a[i]) + "\"");
    std::wstring flags = parts.size() > 2 ? parts[2] : L"";
    bool down = flags.find(L'u') == std::wstring::npos;
    bool up = flags.find(L'd') == std::wstring::npos;
    DWORD extended = flags.find(L'e') != std::wstring::npos ? KEYEVENTF_EXTENDEDKEY : 0;
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = static_cast<WORD>(vk);
    in.ki.wScan = static_cast<WORD>(scan);
    if (down) {
      in.ki.dwFlags = extended;
      inputs.push_back(in);
    }
    if (up) {
      in.ki.dwFlags = extended | KEYEVENTF_KEYUP;
      inputs.push_back(in);
    }
  }
  if (inputs.empty()) return Error("no key events");
  UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  if (sent != inputs.size())
    return Error("SendInput took " + std::to_string(sent) + " of " + std::to_string(inputs.size()));
  return Json().Int("events", sent).Text();
}

std::string CmdCursor(const Args& a) {
  if (!SetCursorPos(static_cast<int>(NumberOr(a, 1, 0)), static_cast<int>(NumberOr(a, 2, 0))))
    return Error("SetCursorPos failed");
  return Json().Text();
}

HHOOK g_hook = nullptr;
long long g_hookEvents = 0;

LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) {
    const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    ++g_hookEvents;
    Emit(Json()
             .Str("event", wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN ? "down" : "up")
             .Int("vk", k->vkCode)
             .Int("scan", k->scanCode)
             .Int("flags", k->flags)
             .Text());
  }
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

std::string CmdHook(const Args& a) {
  DWORD ms = static_cast<DWORD>(NumberOr(a, 1, 3000));
  g_hook = SetWindowsHookExW(WH_KEYBOARD_LL, HookProc, GetModuleHandleW(nullptr), 0);
  if (!g_hook) return Error("SetWindowsHookEx failed");
  Emit(Json().Bool("ready", true).Text());
  PumpFor(ms);
  UnhookWindowsHookEx(g_hook);
  return Json().Int("events", g_hookEvents).Text();
}

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      Emit(Json()
               .Str("event", msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN ? "down" : "up")
               .Int("vk", static_cast<long long>(wParam))
               .Int("scan", (lParam >> 16) & 0xFF)
               .Bool("extended", (lParam >> 24) & 1)
               .Text());
      return 0;
    case WM_MOUSEMOVE:
      Emit(Json()
               .Str("event", "move")
               .Int("x", static_cast<short>(LOWORD(lParam)))
               .Int("y", static_cast<short>(HIWORD(lParam)))
               .Text());
      return 0;
    case WM_MOUSEWHEEL:
      Emit(Json().Str("event", "wheel").Int("delta", GET_WHEEL_DELTA_WPARAM(wParam)).Text());
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
      bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_MBUTTONDOWN;
      int button = (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)   ? 1
                   : (msg == WM_MBUTTONDOWN || msg == WM_MBUTTONUP) ? 2
                                                                    : 3;
      Emit(Json().Str("event", "button").Int("button", button).Bool("down", down).Text());
      return 0;
    }
    case WM_CHAR:
      Emit(Json().Str("event", "char").Str("char", std::wstring(1, static_cast<wchar_t>(wParam))).Text());
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

std::string CmdSink(const Args& a) {
  DWORD ms = static_cast<DWORD>(NumberOr(a, 1, 3000));
  std::wstring title = a.size() > 2 ? a[2] : L"wintest key sink";
  WNDCLASSW wc{};
  wc.lpfnWndProc = SinkProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"WintestKeySink";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              100, 100, 320, 200, nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return Error("CreateWindow failed");
  SetForegroundWindow(hwnd);
  SetFocus(hwnd);
  Emit(Json().Bool("ready", true).Text());
  PumpFor(ms);
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return Json().Text();
}

// Polls the DirectInput system mouse for a window in the foreground, as a
// mouse tester does, and prints every read with motion, wheel or a change of
// the buttons.
std::string CmdDiMouse(const Args& a) {
  DWORD ms = static_cast<DWORD>(NumberOr(a, 1, 3000));
  std::wstring title = a.size() > 2 ? a[2] : L"wintest dinput mouse";
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"WintestDiMouse";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                              100, 100, 320, 200, nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return Error("CreateWindow failed");
  SetForegroundWindow(hwnd);
  IDirectInput8W* di = nullptr;
  IDirectInputDevice8W* mouse = nullptr;
  if (FAILED(DirectInput8Create(wc.hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                reinterpret_cast<void**>(&di), nullptr)) ||
      FAILED(di->CreateDevice(GUID_SysMouse, &mouse, nullptr)) ||
      FAILED(mouse->SetDataFormat(&c_dfDIMouse2)) ||
      FAILED(mouse->SetCooperativeLevel(hwnd, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
    if (mouse) mouse->Release();
    if (di) di->Release();
    DestroyWindow(hwnd);
    return Error("DirectInput set-up failed");
  }
  Emit(Json().Bool("ready", true).Text());
  DWORD start = GetTickCount();
  BYTE lastButtons[8] = {};
  long long reads = 0;
  while (GetTickCount() - start < ms) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    DIMOUSESTATE2 state{};
    HRESULT hr = mouse->GetDeviceState(sizeof state, &state);
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
      mouse->Acquire();
    } else if (SUCCEEDED(hr)) {
      ++reads;
      bool changed = std::memcmp(lastButtons, state.rgbButtons, 8) != 0;
      if (state.lX || state.lY || state.lZ || changed) {
        std::memcpy(lastButtons, state.rgbButtons, 8);
        int mask = 0;
        for (int i = 0; i < 8; ++i) mask |= (state.rgbButtons[i] & 0x80) ? 1 << i : 0;
        Emit(Json()
                 .Str("event", "mouse")
                 .Int("x", state.lX)
                 .Int("y", state.lY)
                 .Int("z", state.lZ)
                 .Int("buttons", mask)
                 .Text());
      }
    }
    Sleep(2);
  }
  mouse->Unacquire();
  mouse->Release();
  di->Release();
  DestroyWindow(hwnd);
  return Json().Int("reads", reads).Text();
}

// ---- Mouse input by SendInput, paced on the performance counter (the
// report-rate tests). Under Wine each non-zero move also warps the X pointer
// (about 0.5 ms each); wheel events and zero-length moves go much faster.

// The shortest gap between two reports that a mouse sends: 8,000 a second,
// the fastest polling rate. A sender that went as fast as the machine lets
// it outran every device on a fast machine (3,000 moves at 72,000 a second),
// and no interval matched any polling rate.
constexpr long long kShortestMousePeriodUs = 125;

class Pacer {
 public:
  explicit Pacer(long long periodUs) {
    LARGE_INTEGER f, now;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&now);
    frequency_ = f.QuadPart;
    start_ = next_ = now.QuadPart;
    period_ = periodUs * frequency_ / 1000000;
  }
  // Busy-waits until the next event is due, a period after the one before
  // it: a late event is not followed by a catch-up burst, so the gaps the
  // receiver sees are never shorter than the period.
  void WaitNext() {
    LARGE_INTEGER now;
    do QueryPerformanceCounter(&now);
    while (now.QuadPart < next_);
    next_ = now.QuadPart + period_;
  }
  void WaitMs(double ms) const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const long long due = now.QuadPart + static_cast<long long>(ms * static_cast<double>(frequency_) / 1000.0);
    do QueryPerformanceCounter(&now);
    while (now.QuadPart < due);
  }
  double Now() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency_);
  }
  double Seconds() const {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start_) / static_cast<double>(frequency_);
  }

 private:
  long long frequency_ = 1, start_ = 0, period_ = 0, next_ = 0;
};

bool SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = dx;
  in.mi.dy = dy;
  in.mi.mouseData = data;
  in.mi.dwFlags = flags;
  return SendInput(1, &in, sizeof in) == 1;
}

std::string CmdMouse(const Args& a) {
  const std::wstring what = a.size() > 1 ? a[1] : L"";
  // Pacing needs the processor more than anything else here.
  const int oldPriority = GetThreadPriority(GetCurrentThread());
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  long long sent = 0, steadyGaps = 0;
  double startAt = 0, previousAt = 0, steadySeconds = 0;
  std::string error;
  const bool unpaced = a.size() > 3 && a[3] == L"unpaced";
  Pacer pacer(unpaced ? 0 : std::max(NumberOr(a, 3, 0), kShortestMousePeriodUs));
  if (what == L"move" || what == L"wheel" || what == L"tilt") {
    const long long n = NumberOr(a, 2, 0);
    const LONG dx = static_cast<LONG>(NumberOr(a, 4, 0)), dy = static_cast<LONG>(NumberOr(a, 5, 0));
    for (long long i = 0; i < n; ++i) {
      pacer.WaitNext();
      // The rate as the report-rate window measures it: gaps that begin
      // 100 ms or more after motion starts, pauses over 100 ms left out (and
      // motion starting again after them).
      const double now = pacer.Now();
      if (i == 0 || now - previousAt > 0.1) {
        startAt = now;
      } else if (previousAt - startAt >= 0.1) {
        steadySeconds += now - previousAt;
        ++steadyGaps;
      }
      previousAt = now;
      const DWORD wheel = what == L"tilt" ? MOUSEEVENTF_HWHEEL : MOUSEEVENTF_WHEEL;
      const bool ok = what == L"move" ? SendMouse(MOUSEEVENTF_MOVE, dx, dy)
                                      : SendMouse(wheel, 0, 0, static_cast<DWORD>(dx));
      if (!ok) {
        error = "SendInput failed";
        break;
      }
      ++sent;
    }
  } else if (what == L"press" || what == L"click") {
    static const DWORD kDown[] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_MIDDLEDOWN,
                                  MOUSEEVENTF_XDOWN, MOUSEEVENTF_XDOWN};
    static const DWORD kUp[] = {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_MIDDLEUP, MOUSEEVENTF_XUP,
                                MOUSEEVENTF_XUP};
    const long long button = NumberOr(a, 2, 1);
    if (button < 1 || button > 5) {
      error = "BUTTON is 1 to 5";
    } else {
      const size_t b = static_cast<size_t>(button - 1);
      const DWORD x = button == 4 ? XBUTTON1 : (button == 5 ? XBUTTON2 : 0);
      const double hold = static_cast<double>(NumberOr(a, 3, 50)), gap = static_cast<double>(NumberOr(a, 4, 50));
      sent += SendMouse(kDown[b], 0, 0, x);
      pacer.WaitMs(hold);
      sent += SendMouse(kUp[b], 0, 0, x);
      if (what == L"press") {
        pacer.WaitMs(gap);
        sent += SendMouse(kDown[b], 0, 0, x);
        pacer.WaitMs(hold);
        sent += SendMouse(kUp[b], 0, 0, x);
      }
    }
  } else {
    error = "mouse move|wheel|tilt|press|click ...";
  }
  const double seconds = pacer.Seconds();
  SetThreadPriority(GetCurrentThread(), oldPriority);
  if (!error.empty()) return Error(error);
  const double steadyHz = steadyGaps > 0 ? static_cast<double>(steadyGaps) / steadySeconds : 0;
  return Json()
      .Int("events", sent)
      .Field("seconds", std::to_string(seconds))
      .Field("steady_hz", std::to_string(steadyHz))
      .Text();
}

const VerbTable kInputVerbs{
    {L"keys", CmdKeys},
    {L"cursor", CmdCursor},
    {L"hook", CmdHook},
    {L"sink", CmdSink},
    {L"dimouse", CmdDiMouse},
    {L"mouse", CmdMouse},
};

}  // namespace
}  // namespace wintest
