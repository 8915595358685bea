// The harness's smoke-test dialog: one control of each kind the end-to-end
// harness reads or drives, a low-level keyboard hook that reports every key
// event in a status line and a small picture sheet drawn at client (5, 5),
// whose key "A" shows its pressed band while A is held and its tested band
// after it is released.
#include <windows.h>
#include <commctrl.h>

#include <cwchar>
#include <initializer_list>

#include "smoke_ids.h"

namespace {

constexpr int kSheetWidth = 120;
// The idle band is the sheet's first 30 rows. The two band constants below are row offsets from
// it, so one key rectangle serves all three states.
constexpr int kBandRows = 30;
constexpr int kPressedBand = 30;
constexpr int kTestedBand = 60;
constexpr RECT kKeyA{20, 5, 50, 25};  // left, top, right, bottom in the sheet
constexpr POINT kSheetOrigin{5, 5};   // client position of sheet pixel (0, 0)

// The object lives in WinMain and is reached in two ways: window messages find it through
// DWLP_USER, and the keyboard hook, whose callback gets no user data, finds it through the static
// instance_. One dialog at a time is therefore the limit.
class SmokeDialog {
 public:
  static INT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
      // Stored before OnInit runs, because the messages OnInit causes come back through Proc.
      // Messages that arrive before WM_INITDIALOG find a null pointer and get FALSE, the default
      // handling.
      SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
      auto* self = reinterpret_cast<SmokeDialog*>(lParam);
      self->hwnd_ = hwnd;
      return self->OnInit();
    }
    auto* self = reinterpret_cast<SmokeDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return self ? self->Handle(msg, wParam, lParam) : FALSE;
  }

 private:
  static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam) {
    // wParam and lParam describe a key event only when the code is HC_ACTION.
    if (code == HC_ACTION && instance_) {
      // Keys pressed while Alt is held arrive as WM_SYSKEYDOWN. The two remaining messages,
      // WM_KEYUP and WM_SYSKEYUP, count as releases.
      instance_->OnKey(wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN,
                       *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam));
    }
    // Passing the event on lets other hooks and the focused control still receive the key.
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  INT_PTR OnInit() {
    // Set before the hook is installed, since HookProc drops events while it is null.
    instance_ = this;
    sheet_ = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_SMOKE_SHEET));
    for (const wchar_t* item : {L"US", L"UK", L"KR", L"JP"})
      SendDlgItemMessageW(hwnd_, IDC_LAYOUT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendDlgItemMessageW(hwnd_, IDC_LAYOUT, CB_SETCURSEL, 0, 0);
    CheckDlgButton(hwnd_, IDC_OPTION, BST_CHECKED);
    SendDlgItemMessageW(hwnd_, IDC_PROGRESS, PBM_SETRANGE32, 0, 100);
    SendDlgItemMessageW(hwnd_, IDC_PROGRESS, PBM_SETPOS, 30, 0);
    SendDlgItemMessageW(hwnd_, IDC_SLIDER, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    SendDlgItemMessageW(hwnd_, IDC_SLIDER, TBM_SETPOS, TRUE, 50);
    SetDlgItemInt(hwnd_, IDC_LCID, GetSystemDefaultLCID(), FALSE);
    // Thread id 0 makes the hook see keys typed into any window of the desktop. Windows calls it
    // in this thread while the thread fetches messages, so it depends on the dialog's message loop
    // running.
    hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, HookProc, GetModuleHandleW(nullptr), 0);
    return TRUE;
  }

  INT_PTR Handle(UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
      case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
      case WM_PAINT:
        OnPaint();
        return TRUE;
      case WM_DESTROY:
        // The hook goes first, then the bitmap and the pointer that OnKey works with.
        if (hook_) UnhookWindowsHookEx(hook_);
        if (sheet_) DeleteObject(sheet_);
        instance_ = nullptr;
        return TRUE;
      default:
        return FALSE;
    }
  }

  void OnCommand(int id, int code) {
    if (id == IDCANCEL) {  // Enter (IDOK) does not close it: tests press keypad Enter
      EndDialog(hwnd_, id);
    } else if (id == IDC_CHANGE && code == BN_CLICKED) {
      wchar_t text[32];
      // The count is raised before it is shown, so the first click reads "clicked 1".
      std::swprintf(text, 32, L"clicked %d", ++clicks_);
      SetDlgItemTextW(hwnd_, IDC_LABEL, text);
    } else if (id == IDC_LAYOUT && code == CBN_SELCHANGE) {
      wchar_t item[16] = {}, text[32];
      GetDlgItemTextW(hwnd_, IDC_LAYOUT, item, 16);
      std::swprintf(text, 32, L"layout %ls", item);
      SetDlgItemTextW(hwnd_, IDC_CHOSEN, text);
    } else if (id == IDC_LOCK && code == BN_CLICKED) {
      // Two presses of Caps Lock leave its state as it was.
      for (int i = 0; i < 2; ++i) {
        // Synthetic keys pass through the low-level hook too, so one click on this button gives
        // four key events and raises the IDC_COUNT figure by two.
        keybd_event(VK_CAPITAL, 0x3A, 0, 0);
        keybd_event(VK_CAPITAL, 0x3A, KEYEVENTF_KEYUP, 0);
      }
    }
  }

  // Formats each code with at least two hex digits, so pressing A on a US keyboard reads "VK: 0x41
  // SC: 0x1E  Flags: 0x00"; on release the flags gain 0x80.
  void OnKey(bool down, const KBDLLHOOKSTRUCT& k) {
    wchar_t text[64];
    std::swprintf(text, 64, L"VK: 0x%.02X  SC: 0x%.02X  Flags: 0x%.02X",
                  static_cast<unsigned>(k.vkCode), static_cast<unsigned>(k.scanCode),
                  static_cast<unsigned>(k.flags));
    SetDlgItemTextW(hwnd_, IDC_STATUS, text);
    // The repeats of a held key arrive as further key-downs and are counted as well.
    if (down) SetDlgItemInt(hwnd_, IDC_COUNT, ++keyDowns_, FALSE);
    if (k.vkCode == 'A') {
      // The band is remembered as well as drawn at once, so that a later WM_PAINT can restore the
      // key's state after the window was covered.
      keyBand_ = down ? kPressedBand : kTestedBand;
      HDC dc = GetDC(hwnd_);
      DrawKeyA(dc);
      ReleaseDC(hwnd_, dc);
    }
  }

  void OnPaint() {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even without a sheet: they validate the window, and without them
    // WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd_, &ps);
    if (sheet_) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, sheet_);
      BitBlt(dc, kSheetOrigin.x, kSheetOrigin.y, kSheetWidth, kBandRows, mem, 0, 0, SRCCOPY);
      // The old bitmap is selected back before the DC is deleted, so sheet_ is free for the next
      // DC and for DeleteObject at the end.
      SelectObject(mem, old);
      DeleteDC(mem);
      // The idle sheet has just overwritten the key, so its current band goes on top.
      if (keyBand_) DrawKeyA(dc);
    }
    EndPaint(hwnd_, &ps);
  }

  // Copies 30 x 20 pixels to client (25, 10). The source column stays 20 and the source row is 5
  // plus the band: 35 while A is pressed, 65 once it is tested.
  void DrawKeyA(HDC dc) {
    if (!sheet_) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, sheet_);
    BitBlt(dc, kSheetOrigin.x + kKeyA.left, kSheetOrigin.y + kKeyA.top, kKeyA.right - kKeyA.left,
           kKeyA.bottom - kKeyA.top, mem, kKeyA.left, kKeyA.top + keyBand_, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
  }

  static SmokeDialog* instance_;
  HWND hwnd_ = nullptr;
  HBITMAP sheet_ = nullptr;
  HHOOK hook_ = nullptr;
  int clicks_ = 0;
  unsigned keyDowns_ = 0;
  int keyBand_ = 0;  // 0 while A was never pressed
};

SmokeDialog* SmokeDialog::instance_ = nullptr;

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // The progress bar and trackbar classes must be registered before the dialog is created, or its
  // template could not create those controls.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  SmokeDialog dialog;
  // The call is modal and returns after EndDialog, so the local object outlives each message sent
  // to the dialog.
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SMOKE), nullptr, SmokeDialog::Proc,
                  reinterpret_cast<LPARAM>(&dialog));
  return 0;
}
