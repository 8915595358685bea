// wintest: a console helper for the end-to-end tests. It runs in the same Wine
// prefix as the program under test and answers one command per run, or one
// command per input line in "serve" mode (starting a process under Wine costs
// far more than a command, so the tests keep one server running).
//
// Every answer is one line of JSON: {"ok":true,...} or {"ok":false,"error":...}.
// Streaming commands (hook, sink) print one JSON line per event, then the answer.
//
// Commands (TITLE is a substring of a top-level window's title, ID a control
// id, 0 for the window itself; numbers are decimal or 0x hex):
//   ping
//   find TITLE                      window handle, pid, title
//   wait TITLE [MS]                 wait until a visible window has that title
//   gone TITLE [MS]                 wait until no window has that title
//   idle TITLE [MS]                 wait until the window's process waits for
//                                   input with none pending (so it has painted)
//   window TITLE                    maximised, minimised, client origin and size
//   state TITLE ID                  class, text, visible, enabled, checked,
//                                   combo selection, progress/trackbar position
//   focus TITLE                     the control with the keyboard focus
//   click TITLE ID                  BM_CLICK, as a mouse click on the button
//   command TITLE ID [CODE]         WM_COMMAND(ID, CODE) to the window (posted)
//   choose TITLE ID INDEX|=TEXT     CB_SETCURSEL + CBN_SELCHANGE to the parent
//   settext TITLE ID TEXT           WM_SETTEXT
//   setfocus TITLE ID               move the dialog's focus to the control
//   send TITLE ID MSG [WPARAM [LPARAM]]   SendMessage, returns the result
//   post TITLE ID MSG [WPARAM [LPARAM]]   PostMessage
//   syscmd TITLE CMD [LPARAM]       WM_SYSCOMMAND (posted)
//   close TITLE                     WM_CLOSE (posted)
//   activate TITLE                  SetForegroundWindow
//   keys EVENT...                   one SendInput call; EVENT is VK[:SCAN][:FLAGS]
//                                   with FLAGS of e (extended), d (down only),
//                                   u (up only); without d or u: down and up
//   pixels X Y W H                  the screen's pixels as hex "rrggbb..." by rows
//   cursor X Y                      SetCursorPos: the pointer jumps, which Wine's
//                                   DirectInput does not count as motion
//   menutext TEXT                   TEXT's width and height in the system's menu
//                                   font (a menu of another process cannot be
//                                   read under Wine; its pixels can)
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
//   clipboard                       the clipboard's Unicode text
//   listview TITLE ID               a report-style list view's cells, by rows
//   columns TITLE ID                a report-style list view's columns: each
//                                   header's text, the column's width and the
//                                   text's width in the list's font
//                                   (LVM_GETSTRINGWIDTH), and the list's
//                                   client width
//   killchildren TITLE              TerminateProcess on every process that the
//                                   window's process started (its helper
//                                   processes); answers their pids
//   responsive TITLE MS [PERIOD_MS] for MS ms, a WM_NULL sent to the window every
//                                   PERIOD_MS (default 10): how many, and the
//                                   longest and mean wait for the answer
//   children TITLE                  every child control of the window (not their
//                                   own children): id, class, visible, and its
//                                   rect in the window's client coordinates
//   place TITLE X Y W H             SetWindowPos: the window's outer rectangle
//                                   on screen (restore a maximised one first)
//   paint TITLE ID                  UpdateWindow on the control: its pending
//                                   WM_PAINT is handled now, before the answer
//                                   (an owner-drawn control's drawing included)
//   regdelete KEY                   delete HKEY_CURRENT_USER\KEY with its subkeys
//                                   (a program's remembered settings)
//   serve                           read commands, one per line, fields
//                                   separated by tabs, until "quit" or EOF
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <commctrl.h>
#include <dinput.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::wstring>;

constexpr UINT kSendTimeoutMs = 5000;
// A click that opens a modal window does not return until that window
// closes; the answer then says "pending" instead of waiting for it.
constexpr UINT kClickTimeoutMs = 1500;

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Builds one JSON object, field by field.
class Json {
 public:
  explicit Json(bool ok = true) { Field("ok", ok ? "true" : "false"); }
  Json& Str(const char* key, const std::wstring& v) { return Field(key, Quote(Utf8(v))); }
  Json& Str(const char* key, const char* v) { return Field(key, Quote(v)); }
  Json& Int(const char* key, long long v) { return Field(key, std::to_string(v)); }
  Json& Bool(const char* key, bool v) { return Field(key, v ? "true" : "false"); }
  Json& Field(const char* key, const std::string& raw) {
    if (!first_) text_ += ',';
    first_ = false;
    text_ += Quote(key) + ":" + raw;
    return *this;
  }
  std::string Text() const { return text_ + "}"; }

 private:
  std::string text_ = "{";
  bool first_ = true;
};

std::string Error(const std::string& message) {
  return Json(false).Str("error", message.c_str()).Text();
}

void Emit(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool ParseNumber(const std::wstring& s, long long& out) {
  if (s.empty()) return false;
  wchar_t* end = nullptr;
  out = std::wcstoll(s.c_str(), &end, 0);
  return end && *end == L'\0';
}

long long NumberOr(const Args& a, size_t i, long long fallback) {
  long long v = fallback;
  if (i < a.size()) ParseNumber(a[i], v);
  return v;
}

std::wstring WindowText(HWND hwnd) {
  DWORD_PTR len = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &len))
    return {};
  std::wstring text(len + 1, L'\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, kSendTimeoutMs, &got);
  text.resize(got);
  return text;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[128] = {};
  GetClassNameW(hwnd, name, 128);
  return name;
}

struct FindRequest {
  std::wstring title;
  HWND visible = nullptr;
  HWND hidden = nullptr;
};

BOOL CALLBACK FindProc(HWND hwnd, LPARAM param) {
  auto* req = reinterpret_cast<FindRequest*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == GetCurrentProcessId()) return TRUE;
  wchar_t title[512] = {};
  // GetWindowText of a top-level window of another process reads the title the
  // system keeps, so a hung program cannot block the search.
  GetWindowTextW(hwnd, title, 512);
  if (!std::wcsstr(title, req->title.c_str())) return TRUE;
  if (IsWindowVisible(hwnd)) {
    req->visible = hwnd;
    return FALSE;
  }
  if (!req->hidden) req->hidden = hwnd;
  return TRUE;
}

HWND FindTop(const std::wstring& title, bool visibleOnly) {
  FindRequest req{title};
  EnumWindows(FindProc, reinterpret_cast<LPARAM>(&req));
  if (req.visible || visibleOnly) return req.visible;
  return req.hidden;
}

struct ChildRequest {
  int id;
  HWND found = nullptr;
};

BOOL CALLBACK ChildProc(HWND hwnd, LPARAM param) {
  auto* req = reinterpret_cast<ChildRequest*>(param);
  if (GetDlgCtrlID(hwnd) == req->id) {
    req->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND Control(HWND top, int id) {
  if (id == 0) return top;
  if (HWND direct = GetDlgItem(top, id)) return direct;
  ChildRequest req{id};
  EnumChildWindows(top, ChildProc, reinterpret_cast<LPARAM>(&req));
  return req.found;
}

// A JSON array of numbers. (Built by appending: GCC 12 warns falsely about
// "[" + std::string with -Wrestrict.)
std::string Array(std::initializer_list<long long> values) {
  std::string out;
  out += '[';
  for (long long v : values) {
    if (out.size() > 1) out += ',';
    out += std::to_string(v);
  }
  out += ']';
  return out;
}

std::string Rect(const RECT& r) {
  return Array({r.left, r.top, r.right - r.left, r.bottom - r.top});
}

// Resolves TITLE (and ID when asked) or says why not.
struct Target {
  HWND top = nullptr;
  HWND ctl = nullptr;
  int id = 0;
  std::string error;
};

Target Resolve(const Args& a, bool withId) {
  Target t;
  if (a.size() < (withId ? 3u : 2u)) {
    t.error = "missing arguments";
    return t;
  }
  t.top = FindTop(a[1], false);
  if (!t.top) {
    t.error = "no window titled \"" + Utf8(a[1]) + "\"";
    return t;
  }
  if (!withId) return t;
  long long id = 0;
  if (!ParseNumber(a[2], id)) {
    t.error = "bad control id";
    return t;
  }
  t.id = static_cast<int>(id);
  t.ctl = Control(t.top, t.id);
  if (!t.ctl) t.error = "no control " + std::to_string(id) + " in \"" + Utf8(a[1]) + "\"";
  return t;
}

bool Send(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, UINT timeout = kSendTimeoutMs) {
  DWORD_PTR r = 0;
  bool ok = SendMessageTimeoutW(hwnd, msg, w, l, SMTO_NORMAL, timeout, &r) != 0;
  result = static_cast<LRESULT>(r);
  return ok;
}

LRESULT SendOr(HWND hwnd, UINT msg, WPARAM w = 0, LPARAM l = 0) {
  LRESULT r = 0;
  Send(hwnd, msg, w, l, r);
  return r;
}

std::wstring ComboItem(HWND combo, LRESULT index) {
  LRESULT len = SendOr(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  if (len < 0) return {};
  std::wstring text(static_cast<size_t>(len) + 1, L'\0');
  LRESULT got = SendOr(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

std::string CmdFind(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  DWORD pid = 0;
  DWORD tid = GetWindowThreadProcessId(t.top, &pid);
  wchar_t title[512] = {};
  GetWindowTextW(t.top, title, 512);
  return Json()
      .Int("hwnd", static_cast<long long>(reinterpret_cast<INT_PTR>(t.top)))
      .Int("pid", pid)
      .Int("tid", tid)
      .Bool("visible", IsWindowVisible(t.top))
      .Str("title", title)
      .Text();
}

std::string CmdWait(const Args& a, bool untilGone) {
  if (a.size() < 2) return Error("missing title");
  DWORD timeout = static_cast<DWORD>(NumberOr(a, 2, 10000));
  DWORD start = GetTickCount();
  for (;;) {
    HWND hwnd = FindTop(a[1], !untilGone);
    if (untilGone ? hwnd == nullptr : hwnd != nullptr) {
      return Json().Int("ms", static_cast<long long>(GetTickCount() - start)).Text();
    }
    if (GetTickCount() - start >= timeout) {
      return Error(std::string(untilGone ? "window still there: \"" : "no window titled \"") +
                   Utf8(a[1]) + "\" after " + std::to_string(timeout) + " ms");
    }
    Sleep(25);
  }
}

std::string CmdIdle(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  DWORD timeout = static_cast<DWORD>(NumberOr(a, 2, 10000));
  DWORD pid = 0;
  GetWindowThreadProcessId(t.top, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process) return Error("OpenProcess failed");
  DWORD start = GetTickCount();
  DWORD result = WaitForInputIdle(process, timeout);
  CloseHandle(process);
  // A message sent to the window returns once its thread has handled what
  // came before it.
  LRESULT r = 0;
  bool answered = Send(t.top, WM_NULL, 0, 0, r);
  if (result != 0 || !answered)
    return Error("not idle after " + std::to_string(GetTickCount() - start) + " ms");
  return Json().Int("ms", static_cast<long long>(GetTickCount() - start)).Text();
}

std::string CmdWindow(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  POINT origin{0, 0};
  ClientToScreen(t.top, &origin);
  RECT client{}, outer{};
  GetClientRect(t.top, &client);
  GetWindowRect(t.top, &outer);
  DWORD pid = 0;
  GetWindowThreadProcessId(t.top, &pid);
  wchar_t title[512] = {};
  GetWindowTextW(t.top, title, 512);
  return Json()
      .Str("title", title)
      .Int("pid", pid)
      .Bool("visible", IsWindowVisible(t.top))
      .Bool("enabled", IsWindowEnabled(t.top))
      .Bool("maximized", IsZoomed(t.top))
      .Bool("minimized", IsIconic(t.top))
      .Bool("foreground", GetForegroundWindow() == t.top)
      .Field("client_origin", Array({origin.x, origin.y}))
      .Field("client_size", Array({client.right, client.bottom}))
      .Field("rect", Rect(outer))
      .Text();
}

std::string CmdState(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  std::wstring cls = ClassOf(t.ctl);
  RECT r{};
  GetWindowRect(t.ctl, &r);
  LONG_PTR style = GetWindowLongPtrW(t.ctl, GWL_STYLE);
  Json j;
  j.Str("class", cls)
      .Str("text", WindowText(t.ctl))
      .Bool("visible", IsWindowVisible(t.ctl))
      .Bool("enabled", IsWindowEnabled(t.ctl))
      .Int("style", static_cast<long long>(style & 0xFFFFFFFF))
      .Field("rect", Rect(r));
  if (_wcsicmp(cls.c_str(), WC_BUTTONW) == 0) {
    j.Int("checked", SendOr(t.ctl, BM_GETCHECK));
  } else if (_wcsicmp(cls.c_str(), WC_COMBOBOXW) == 0) {
    LRESULT sel = SendOr(t.ctl, CB_GETCURSEL);
    LRESULT count = SendOr(t.ctl, CB_GETCOUNT);
    std::string items = "[";
    for (LRESULT i = 0; i < count; ++i) {
      if (i) items += ",";
      items += Quote(Utf8(ComboItem(t.ctl, i)));
    }
    j.Int("selection", sel)
        .Str("selection_text", sel >= 0 ? ComboItem(t.ctl, sel) : std::wstring())
        .Field("items", items + "]");
  } else if (_wcsicmp(cls.c_str(), PROGRESS_CLASSW) == 0) {
    j.Int("position", SendOr(t.ctl, PBM_GETPOS))
        .Int("min", SendOr(t.ctl, PBM_GETRANGE, TRUE))
        .Int("max", SendOr(t.ctl, PBM_GETRANGE, FALSE));
  } else if (_wcsicmp(cls.c_str(), TRACKBAR_CLASSW) == 0) {
    j.Int("position", SendOr(t.ctl, TBM_GETPOS))
        .Int("min", SendOr(t.ctl, TBM_GETRANGEMIN))
        .Int("max", SendOr(t.ctl, TBM_GETRANGEMAX));
  }
  return j.Text();
}

std::string CmdFocus(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(t.top, nullptr), &info))
    return Error("GetGUIThreadInfo failed");
  Json j;
  j.Bool("has_focus", info.hwndFocus != nullptr)
      .Bool("active", info.hwndActive == t.top);
  if (info.hwndFocus) {
    j.Int("id", info.hwndFocus == t.top ? 0 : GetDlgCtrlID(info.hwndFocus))
        .Str("class", ClassOf(info.hwndFocus))
        .Str("text", WindowText(info.hwndFocus));
  }
  return j.Text();
}

std::string CmdClick(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  LRESULT r = 0;
  bool done = Send(t.ctl, BM_CLICK, 0, 0, r, kClickTimeoutMs);
  return Json().Bool("pending", !done).Text();
}

std::string CmdCommand(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  long long id = NumberOr(a, 2, 0);
  long long code = NumberOr(a, 3, BN_CLICKED);
  HWND ctl = Control(t.top, static_cast<int>(id));
  PostMessageW(t.top, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(ctl));
  return Json().Text();
}

std::string CmdChoose(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  if (a.size() < 4) return Error("missing item");
  long long index = -1;
  if (!a[3].empty() && a[3][0] == L'=') {
    std::wstring text = a[3].substr(1);
    index = SendOr(t.ctl, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(text.c_str()));
    if (index < 0) return Error("no item \"" + Utf8(text) + "\"");
  } else if (!ParseNumber(a[3], index)) {
    return Error("bad item index");
  }
  if (SendOr(t.ctl, CB_SETCURSEL, static_cast<WPARAM>(index)) != index)
    return Error("CB_SETCURSEL refused " + std::to_string(index));
  // The user's choice reaches the dialog as CBN_SELCHANGE from the combo box.
  LRESULT r = 0;
  bool done = Send(GetParent(t.ctl), WM_COMMAND, MAKEWPARAM(t.id, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(t.ctl), r, kClickTimeoutMs);
  return Json().Int("selection", index).Bool("pending", !done).Text();
}

std::string CmdSetText(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  std::wstring text = a.size() > 3 ? a[3] : L"";
  SendOr(t.ctl, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return Json().Text();
}

std::string CmdSetFocus(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  // WM_NEXTDLGCTL moves the focus the dialog manager's way (default button
  // included); SetFocus would not reach a window of another thread.
  LRESULT r = 0;
  if (!Send(t.top, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(t.ctl), TRUE, r))
    return Error("no answer to WM_NEXTDLGCTL");
  return Json().Text();
}

std::string CmdMessage(const Args& a, bool post) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  if (a.size() < 4) return Error("missing message");
  UINT msg = static_cast<UINT>(NumberOr(a, 3, 0));
  WPARAM w = static_cast<WPARAM>(NumberOr(a, 4, 0));
  LPARAM l = static_cast<LPARAM>(NumberOr(a, 5, 0));
  if (post) {
    if (!PostMessageW(t.ctl, msg, w, l)) return Error("PostMessage failed");
    return Json().Text();
  }
  LRESULT r = 0;
  if (!Send(t.ctl, msg, w, l, r)) return Error("no answer to the message");
  return Json().Int("result", static_cast<long long>(r)).Text();
}

std::string CmdPostTop(const Args& a, UINT msg) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  WPARAM w = msg == WM_SYSCOMMAND ? static_cast<WPARAM>(NumberOr(a, 2, 0)) : 0;
  LPARAM l = msg == WM_SYSCOMMAND ? static_cast<LPARAM>(NumberOr(a, 3, 0)) : 0;
  if (!PostMessageW(t.top, msg, w, l)) return Error("PostMessage failed");
  return Json().Text();
}

std::string CmdActivate(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  return Json().Bool("done", SetForegroundWindow(t.top)).Text();
}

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

std::string CmdPixels(const Args& a) {
  long long x = NumberOr(a, 1, 0), y = NumberOr(a, 2, 0), w = NumberOr(a, 3, 0),
            h = NumberOr(a, 4, 0);
  if (w <= 0 || h <= 0 || w * h > 4'000'000) return Error("bad rectangle");
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = static_cast<LONG>(w);
  bi.bmiHeader.biHeight = -static_cast<LONG>(h);  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::string hex;
  if (dib && bits) {
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, static_cast<int>(w), static_cast<int>(h), screen, static_cast<int>(x),
           static_cast<int>(y), SRCCOPY);
    GdiFlush();
    static const char digits[] = "0123456789abcdef";
    const auto* px = static_cast<const unsigned char*>(bits);
    hex.reserve(static_cast<size_t>(w * h * 6));
    for (long long i = 0; i < w * h; ++i) {
      for (int c : {2, 1, 0}) {  // stored as B, G, R, unused
        hex += digits[px[i * 4 + c] >> 4];
        hex += digits[px[i * 4 + c] & 15];
      }
    }
    SelectObject(mem, old);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  if (hex.empty()) return Error("screen capture failed");
  return Json().Field("rgb", Quote(hex)).Text();
}

std::string CmdCursor(const Args& a) {
  if (!SetCursorPos(static_cast<int>(NumberOr(a, 1, 0)), static_cast<int>(NumberOr(a, 2, 0))))
    return Error("SetCursorPos failed");
  return Json().Text();
}

std::string CmdMenuText(const Args& a) {
  const std::wstring text = a.size() > 1 ? a[1] : L"";
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
    return Error("no menu font");
  HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return Json().Int("width", size.cx).Int("height", size.cy).Text();
}

// Pumps messages until the deadline passes or WM_QUIT arrives.
void PumpFor(DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= ms) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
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

std::string CmdClipboard() {
  if (!OpenClipboard(nullptr)) return Error("OpenClipboard failed");
  std::wstring text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return Json().Str("text", text).Text();
}

// Whether GDI knows a font family: the caption buttons need Marlett.
int CALLBACK FontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

std::string CmdFont(const Args& a) {
  if (a.size() < 2) return Error("usage: font <family>");
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(wanted.lfFaceName, a[1].c_str(), LF_FACESIZE);
  bool found = false;
  const HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, FontFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return Json().Str("family", a[1]).Bool("found", found).Text();
}

std::string Run(const Args& a);

std::string CmdServe() {
  char line[8192];
  while (std::fgets(line, sizeof line, stdin)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (s.empty()) continue;
    Args args;
    size_t start = 0;
    for (;;) {
      size_t tab = s.find('\t', start);
      args.push_back(Wide(s.substr(start, tab - start)));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (args[0] == L"quit") break;
    Emit(Run(args));
  }
  return Json().Text();
}

// A buffer in the memory of the process that owns `window`, for messages
// whose pointers that process reads or writes (a list view's texts); freed
// with the process handle when it goes.
struct RemoteBuffer {
  RemoteBuffer(HWND window, SIZE_T size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process) data = static_cast<char*>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
  }
  ~RemoteBuffer() {
    if (data) VirtualFreeEx(process, data, 0, MEM_RELEASE);
    if (process) CloseHandle(process);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  HANDLE process = nullptr;
  char* data = nullptr;
};

// Every cell of a list view in another process: the text buffer for
// LVM_GETITEMTEXTW must lie in that process, so it is allocated there.
std::string CmdListView(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  const HWND header = reinterpret_cast<HWND>(SendOr(t.ctl, LVM_GETHEADER));
  const int columns = header ? static_cast<int>(SendOr(header, HDM_GETITEMCOUNT)) : 1;
  const int rows = static_cast<int>(SendOr(t.ctl, LVM_GETITEMCOUNT));
  constexpr int kChars = 512;
  RemoteBuffer buffer(t.ctl, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
  if (!buffer.process) return Error("cannot open the list view's process");
  const HANDLE process = buffer.process;
  char* const remote = buffer.data;
  std::string out = "[";
  bool ok = remote != nullptr;
  for (int r = 0; ok && r < rows; ++r) {
    if (r) out += ',';
    out += '[';
    for (int c = 0; ok && c < columns; ++c) {
      LVITEMW item{};
      item.iSubItem = c;
      item.cchTextMax = kChars;
      item.pszText = reinterpret_cast<LPWSTR>(remote + sizeof(LVITEMW));
      wchar_t text[kChars] = {};
      ok = WriteProcessMemory(process, remote, &item, sizeof item, nullptr) &&
           SendOr(t.ctl, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(remote)) >= 0 &&
           ReadProcessMemory(process, remote + sizeof(LVITEMW), text, sizeof text - sizeof(wchar_t), nullptr);
      if (c) out += ',';
      out += Quote(Utf8(text));
    }
    out += "]";
  }
  out += "]";
  if (!ok) return Error("cannot read the list view's items");
  return Json().Field("rows", out).Text();
}

// The columns of a list view in another process: the header texts are read
// and measured through buffers allocated in that process, as for listview.
std::string CmdColumns(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  const HWND header = reinterpret_cast<HWND>(SendOr(t.ctl, LVM_GETHEADER));
  if (!header) return Error("no header");
  const int columns = static_cast<int>(SendOr(header, HDM_GETITEMCOUNT));
  constexpr int kChars = 256;
  RemoteBuffer buffer(t.ctl, sizeof(LVCOLUMNW) + kChars * sizeof(wchar_t));
  if (!buffer.process) return Error("cannot open the list view's process");
  const HANDLE process = buffer.process;
  char* const remote = buffer.data;
  auto* remoteText = remote ? reinterpret_cast<LPWSTR>(remote + sizeof(LVCOLUMNW)) : nullptr;
  std::string out = "[";
  bool ok = remote != nullptr;
  for (int c = 0; ok && c < columns; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cchTextMax = kChars;
    column.pszText = remoteText;
    wchar_t text[kChars] = {};
    ok = WriteProcessMemory(process, remote, &column, sizeof column, nullptr) &&
         SendOr(t.ctl, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(remote)) &&
         ReadProcessMemory(process, remote, &column, sizeof column, nullptr) &&
         ReadProcessMemory(process, remoteText, text, sizeof text - sizeof(wchar_t), nullptr);
    // The text is in the remote buffer already: measure it there.
    const LRESULT textWidth = ok ? SendOr(t.ctl, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(remoteText)) : 0;
    if (c) out += ',';
    out += Json(true)
               .Str("text", std::wstring(text))
               .Int("width", static_cast<long long>(SendOr(t.ctl, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c))))
               .Int("text_width", static_cast<long long>(textWidth))
               .Text();
  }
  out += "]";
  if (!ok) return Error("cannot read the list view's columns");
  RECT client{};
  GetClientRect(t.ctl, &client);
  return Json().Field("columns", out).Int("client_width", client.right).Text();
}

std::string CmdKillChildren(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  DWORD parent = 0;
  GetWindowThreadProcessId(t.top, &parent);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return Error("no process snapshot");
  std::string pids = "[";
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parent || entry.th32ProcessID == parent) continue;
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    const bool killed = TerminateProcess(process, 9) && WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    CloseHandle(process);
    if (!killed) continue;
    if (pids.size() > 1) pids += ",";
    pids += std::to_string(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return Json().Field("pids", pids + "]").Text();
}

std::string CmdResponsive(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  const long long ms = NumberOr(a, 2, 1000), period = NumberOr(a, 3, 10);
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  auto elapsedMs = [&] {
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
  };
  long long count = 0, failed = 0;
  double longest = 0, total = 0;
  while (elapsedMs() < static_cast<double>(ms)) {
    const double before = elapsedMs();
    LRESULT r = 0;
    if (!Send(t.top, WM_NULL, 0, 0, r, 5000)) ++failed;
    const double took = elapsedMs() - before;
    longest = took > longest ? took : longest;
    total += took;
    ++count;
    Sleep(static_cast<DWORD>(period));
  }
  char mean[32], most[32];
  std::snprintf(mean, sizeof mean, "%.3f", count ? total / static_cast<double>(count) : 0.0);
  std::snprintf(most, sizeof most, "%.3f", longest);
  return Json().Int("sent", count).Int("failed", failed).Field("max_ms", most).Field("mean_ms", mean).Text();
}

std::string CmdChildren(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  std::string list = "[";
  for (HWND child = GetWindow(t.top, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, t.top, reinterpret_cast<POINT*>(&r), 2);
    if (list.size() > 1) list += ",";
    list += Json(true)
                .Int("id", static_cast<short>(GetDlgCtrlID(child)))
                .Str("class", ClassOf(child))
                .Bool("visible", IsWindowVisible(child))
                .Int("style", static_cast<long long>(GetWindowLongPtrW(child, GWL_STYLE) & 0xFFFFFFFF))
                .Field("rect", Rect(r))
                .Text();
  }
  RECT client{};
  GetClientRect(t.top, &client);
  return Json().Field("client_size", Array({client.right, client.bottom})).Field("children", list + "]").Text();
}

std::string CmdPlace(const Args& a) {
  Target t = Resolve(a, false);
  if (!t.error.empty()) return Error(t.error);
  if (a.size() < 6) return Error("missing X Y W H");
  const int x = static_cast<int>(NumberOr(a, 2, 0)), y = static_cast<int>(NumberOr(a, 3, 0));
  const int w = static_cast<int>(NumberOr(a, 4, 0)), h = static_cast<int>(NumberOr(a, 5, 0));
  if (!SetWindowPos(t.top, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE)) return Error("SetWindowPos failed");
  RECT r{};
  GetWindowRect(t.top, &r);
  return Json().Field("rect", Rect(r)).Text();
}

std::string CmdPaint(const Args& a) {
  Target t = Resolve(a, true);
  if (!t.error.empty()) return Error(t.error);
  // UpdateWindow sends WM_PAINT to the window's thread and waits for it.
  if (!UpdateWindow(t.ctl)) return Error("UpdateWindow failed");
  return Json().Text();
}

std::string CmdRegDelete(const Args& a) {
  if (a.size() < 2) return Error("missing key");
  const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, a[1].c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return Error("RegDeleteTree failed");
  RegDeleteKeyW(HKEY_CURRENT_USER, a[1].c_str());
  return Json().Bool("existed", status == ERROR_SUCCESS).Text();
}

std::string Run(const Args& a) {
  if (a.empty()) return Error("no command");
  const std::wstring& c = a[0];
  if (c == L"ping") return Json().Int("pid", GetCurrentProcessId()).Text();
  if (c == L"find") return CmdFind(a);
  if (c == L"wait") return CmdWait(a, false);
  if (c == L"gone") return CmdWait(a, true);
  if (c == L"idle") return CmdIdle(a);
  if (c == L"window") return CmdWindow(a);
  if (c == L"state") return CmdState(a);
  if (c == L"focus") return CmdFocus(a);
  if (c == L"click") return CmdClick(a);
  if (c == L"command") return CmdCommand(a);
  if (c == L"choose") return CmdChoose(a);
  if (c == L"settext") return CmdSetText(a);
  if (c == L"setfocus") return CmdSetFocus(a);
  if (c == L"send") return CmdMessage(a, false);
  if (c == L"post") return CmdMessage(a, true);
  if (c == L"syscmd") return CmdPostTop(a, WM_SYSCOMMAND);
  if (c == L"close") return CmdPostTop(a, WM_CLOSE);
  if (c == L"activate") return CmdActivate(a);
  if (c == L"keys") return CmdKeys(a);
  if (c == L"pixels") return CmdPixels(a);
  if (c == L"menutext") return CmdMenuText(a);
  if (c == L"cursor") return CmdCursor(a);
  if (c == L"hook") return CmdHook(a);
  if (c == L"sink") return CmdSink(a);
  if (c == L"dimouse") return CmdDiMouse(a);
  if (c == L"mouse") return CmdMouse(a);
  if (c == L"clipboard") return CmdClipboard();
  if (c == L"font") return CmdFont(a);
  if (c == L"listview") return CmdListView(a);
  if (c == L"columns") return CmdColumns(a);
  if (c == L"killchildren") return CmdKillChildren(a);
  if (c == L"responsive") return CmdResponsive(a);
  if (c == L"children") return CmdChildren(a);
  if (c == L"place") return CmdPlace(a);
  if (c == L"regdelete") return CmdRegDelete(a);
  if (c == L"paint") return CmdPaint(a);
  return Error("unknown command \"" + Utf8(c) + "\"");
}

}  // namespace

int main() {
  // Answers are UTF-8 lines ending in "\n" alone.
  _setmode(_fileno(stdout), _O_BINARY);
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  Args args;
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  LocalFree(argv);
  if (!args.empty() && args[0] == L"serve") {
    CmdServe();
    return 0;
  }
  std::string answer = Run(args);
  Emit(answer);
  return answer.rfind("{\"ok\":true", 0) == 0 ? 0 : 1;
}
