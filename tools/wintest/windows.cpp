// wintest verbs: top-level windows, found by a substring of their title.
//   find TITLE                      window handle, pid, title
//   wait TITLE [MS]                 wait until a visible window has that title
//   gone TITLE [MS]                 wait until no window has that title
//   idle TITLE [MS]                 wait until the window's process waits for
//                                   input with none pending (so it has painted)
//   window TITLE                    maximised, minimised, client origin and size
//   syscmd TITLE CMD [LPARAM]       WM_SYSCOMMAND (posted)
//   close TITLE                     WM_CLOSE (posted)
//   activate TITLE                  SetForegroundWindow
//   responsive TITLE MS [PERIOD_MS] for MS ms, a WM_NULL sent to the window every
//                                   PERIOD_MS (default 10): how many, and the
//                                   longest and mean wait for the answer
//   place TITLE X Y W H             SetWindowPos: the window's outer rectangle
//                                   on screen (restore a maximised one first)
//   paint TITLE ID                  UpdateWindow on the control: its pending
//                                   WM_PAINT is handled now, before the answer
//                                   (an owner-drawn control's drawing included)
#include "wintest.h"

namespace wintest {
namespace {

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

const VerbTable kWindowVerbs{
    {L"find", CmdFind},
    {L"wait", [](const Args& a) { return CmdWait(a, false); }},
    {L"gone", [](const Args& a) { return CmdWait(a, true); }},
    {L"idle", CmdIdle},
    {L"window", CmdWindow},
    {L"syscmd", [](const Args& a) { return CmdPostTop(a, WM_SYSCOMMAND); }},
    {L"close", [](const Args& a) { return CmdPostTop(a, WM_CLOSE); }},
    {L"activate", CmdActivate},
    {L"responsive", CmdResponsive},
    {L"place", CmdPlace},
    {L"paint", CmdPaint},
};

}  // namespace
}  // namespace wintest
