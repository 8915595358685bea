// wintest's shared helpers: JSON answers, arguments, finding windows and
// controls, sending messages, and the table of verbs.
#include "wintest.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace wintest {

// Passing the length explicitly keeps a terminator out of n, so s holds just the text. An empty w
// returns early because the conversion call rejects a length of 0.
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

std::string Error(const std::string& message) {
  return Json(false).Str("error", message.c_str()).Text();
}

void Emit(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // A piped stdout is block-buffered, so without the flush a reader waiting for this line could
  // stall.
  std::fflush(stdout);
}

bool ParseNumber(const std::wstring& s, long long& out) {
  if (s.empty()) return false;
  wchar_t* end = nullptr;
  // Base 0 lets the prefix pick the radix: "0x10" gives 16 and "010" gives 8. The check below then
  // rejects trailing characters, as in "12x".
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
  // got excludes the terminator, so this drops the spare slot and also fits a text that shrank
  // between the two messages.
  text.resize(got);
  return text;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[128] = {};
  GetClassNameW(hwnd, name, 128);
  return name;
}

namespace {

struct FindRequest {
  std::wstring title;
  HWND visible = nullptr;
  HWND hidden = nullptr;
};

// Matches the title as a case-sensitive substring. A visible match ends the enumeration at once; a
// hidden one is only remembered, the first seen winning, because a visible window may still
// follow.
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

}  // namespace

HWND FindTop(const std::wstring& title, bool visibleOnly) {
  FindRequest req{title};
  EnumWindows(FindProc, reinterpret_cast<LPARAM>(&req));
  if (req.visible || visibleOnly) return req.visible;
  return req.hidden;
}

HWND Control(HWND top, int id) {
  if (id == 0) return top;
  // GetDlgItem sees direct children only. EnumChildWindows also descends into nested ones, so a
  // control inside a child dialog is found too, and the first with the id wins.
  if (HWND direct = GetDlgItem(top, id)) return direct;
  ChildRequest req{id};
  EnumChildWindows(top, ChildProc, reinterpret_cast<LPARAM>(&req));
  return req.found;
}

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
  // Turns edges into position and size: left 10, top 20, right 110, bottom 70 gives
  // [10,20,100,50].
  return Array({r.left, r.top, r.right - r.left, r.bottom - r.top});
}

// Callers test error first: top, and ctl when withId is set, are usable only if it is empty. The
// minimum sizes count the verb itself in a[0]. Id 0 resolves to the window itself, through
// Control.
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

// False means a timeout or a failed send, and result is then no answer from the window. SendOr
// drops that distinction, so a caller that must tell silence from a reply of 0 needs Send.
bool Send(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& result, UINT timeout) {
  DWORD_PTR r = 0;
  bool ok = SendMessageTimeoutW(hwnd, msg, w, l, SMTO_NORMAL, timeout, &r) != 0;
  result = static_cast<LRESULT>(r);
  return ok;
}

LRESULT SendOr(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  LRESULT r = 0;
  Send(hwnd, msg, w, l, r);
  return r;
}

std::wstring ComboItem(HWND combo, LRESULT index) {
  LRESULT len = SendOr(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  // CB_ERR is negative, so an index outside the list yields an empty string.
  if (len < 0) return {};
  std::wstring text(static_cast<size_t>(len) + 1, L'\0');
  LRESULT got = SendOr(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

// Pumps messages until the deadline passes or WM_QUIT arrives.
void PumpFor(DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    DWORD elapsed = GetTickCount() - start;
    if (elapsed >= ms) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    MSG msg;
    // Empty the queue before waiting again: the wait wakes for newly arrived input, not for
    // messages already seen and left there.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

namespace {

// A function-local static is built on first use, so VerbTable globals in different source files
// can register in whichever order they are initialised.
std::vector<Verb>& Verbs() {
  static std::vector<Verb> verbs;  // built before main, by each family's VerbTable
  return verbs;
}

}  // namespace

VerbTable::VerbTable(std::initializer_list<Verb> verbs) {
  for (const Verb& v : verbs) {
    // Looking up before each insertion also catches a name repeated within one list.
    if (FindVerb(v.name)) {
      // Two files that claim one verb: say so at once rather than run either.
      std::fprintf(stderr, "wintest: the verb \"%s\" is defined twice\n", Utf8(v.name).c_str());
      std::abort();
    }
    Verbs().push_back(v);
  }
}

// The pointer refers into the vector, so a later registration may invalidate it.
const Verb* FindVerb(const std::wstring& name) {
  for (const Verb& v : Verbs())
    if (name == v.name) return &v;
  return nullptr;
}

}  // namespace wintest
