// wintest verbs: reading controls, the screen and the clipboard.
//   state TITLE ID                  class, text, visible, enabled, checked,
//                                   combo selection, progress/trackbar position
//   focus TITLE                     the control with the keyboard focus
//   pixels X Y W H                  the screen's pixels as hex "rrggbb..." by rows
//   menutext TEXT                   TEXT's width and height in the system's menu
//                                   font (a menu of another process cannot be
//                                   read under Wine; its pixels can)
//   clipboard                       the clipboard's Unicode text
//   listview TITLE ID               a report-style list view's cells, by rows
//   columns TITLE ID                a report-style list view's columns: each
//                                   header's text, the column's width and the
//                                   text's width in the list's font
//                                   (LVM_GETSTRINGWIDTH), and the list's
//                                   client width
//   children TITLE                  every child control of the window (not their
//                                   own children): id, class, visible, and its
//                                   rect in the window's client coordinates
//   font FAMILY                     whether GDI knows the font family
#include "wintest.h"

#include <commctrl.h>

namespace wintest {
namespace {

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

const VerbTable kReadingVerbs{
    {L"state", CmdState},
    {L"focus", CmdFocus},
    {L"children", CmdChildren},
    {L"listview", CmdListView},
    {L"columns", CmdColumns},
    {L"pixels", CmdPixels},
    {L"menutext", CmdMenuText},
    {L"clipboard", [](const Args&) { return CmdClipboard(); }},
    {L"font", CmdFont},
};

}  // namespace
}  // namespace wintest
