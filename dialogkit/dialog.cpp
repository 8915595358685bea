#include "dialog.h"

#include "data_exchange.h"
#include "dialog_init_data.h"

#include <algorithm>
#include <vector>

namespace dialogkit {

namespace {

// The modeless dialogs of this thread, which every modal loop serves.
thread_local std::vector<HWND> modelessWindows;

bool RouteToModeless(MSG& message) {
    for (const HWND window : modelessWindows) {
        if (message.hwnd == window || IsChild(window, message.hwnd)) return IsDialogMessageW(window, &message) != FALSE;
    }
    return false;
}

// Messages whose result is the dialog procedure's return value itself rather
// than DWLP_MSGRESULT.
bool ResultIsReturnValue(UINT message) {
    switch (message) {
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON:
        case WM_INITDIALOG:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::wstring LoadStringResource(HINSTANCE instance, UINT id) {
    // With a buffer size of 0, LoadStringW hands out a pointer to the
    // resource's own text, which is not NUL-terminated.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || text == nullptr) return {};
    return std::wstring(text, static_cast<size_t>(length));
}

std::wstring ExecutableBaseName() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name(path, length);
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}

Dialog::Dialog(UINT templateId, HINSTANCE instance)
    : templateId_(templateId), instance_(instance != nullptr ? instance : GetModuleHandleW(nullptr)) {}

Dialog::~Dialog() {
    // A dialog object that goes while its window is still up takes the
    // window along, so the procedure never reaches a dead object.
    if (hwnd_ != nullptr) {
        SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
        DestroyWindow(hwnd_);
    }
}

INT_PTR Dialog::RunModal(HWND owner) {
    ended_ = false;
    result_ = -1;
    const HWND window = CreateDialogParamW(instance_, MAKEINTRESOURCEW(templateId_), owner, &Dialog::DialogProc,
                                           reinterpret_cast<LPARAM>(this));
    if (window == nullptr) return -1;

    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    // A template without WS_VISIBLE is shown here, as a modal dialog is.
    if (!ended_ && hwnd_ != nullptr && !IsWindowVisible(hwnd_)) ShowWindow(hwnd_, SW_SHOWNORMAL);

    const INT_PTR result = RunLoop();

    // The owner is enabled before the dialog goes, so that it is the window
    // that gets activated next.
    if (disableOwner) EnableWindow(owner, TRUE);
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    return result;
}

INT_PTR Dialog::RunLoop() {
    MSG message;
    while (!ended_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == -1) {
            // An error, not a quit: the loop cannot go on.
            return -1;
        }
        if (got == 0) {
            // WM_QUIT belongs to whoever runs the outer loop: leave, and post
            // it again for them.
            PostQuitMessage(static_cast<int>(message.wParam));
            return -1;
        }
        if (IsOwnMessage(message) && PreTranslateMessage(message)) continue;
        if (RouteToModeless(message)) continue;
        if (hwnd_ == nullptr || !IsDialogMessageW(hwnd_, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return result_;
}

bool Dialog::IsOwnMessage(const MSG& message) const {
    return hwnd_ != nullptr && message.hwnd != nullptr && (message.hwnd == hwnd_ || IsChild(hwnd_, message.hwnd));
}

bool Dialog::CreateModeless(HWND owner) {
    if (hwnd_ != nullptr) return true;
    modeless_ = true;
    ended_ = false;
    const HWND window = CreateDialogParamW(instance_, MAKEINTRESOURCEW(templateId_), owner, &Dialog::DialogProc,
                                           reinterpret_cast<LPARAM>(this));
    if (window == nullptr) return false;
    modelessWindows.push_back(window);
    // A window that its initialisation maximised (a remembered place) stays so.
    ShowWindow(window, IsZoomed(window) ? SW_SHOW : SW_SHOWNORMAL);
    return true;
}

void Dialog::EndDialog(INT_PTR result) {
    ended_ = true;
    result_ = result;
    if (modeless_) {
        if (hwnd_ != nullptr) DestroyWindow(hwnd_);
        return;
    }
    // Wakes the modal loop if it is waiting in GetMessage.
    if (hwnd_ != nullptr) {
        PostMessageW(hwnd_, WM_NULL, 0, 0);
    } else {
        PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
    }
}

void Dialog::UpdateData(bool fromControls) {
    DataExchange dx(hwnd_, fromControls);
    DoDataExchange(dx);
}

void Dialog::AppendAboutItem(UINT stringId) {
    const HMENU systemMenu = GetSystemMenu(hwnd_, FALSE);
    if (systemMenu == nullptr) return;
    const std::wstring text = LoadStringResource(instance_, stringId);
    if (text.empty()) return;
    AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(systemMenu, MF_STRING, kAboutCommandId, text.c_str());
}

bool Dialog::PaintMinimizedIcon(HICON icon) {
    if (!IsIconic(hwnd_)) return false;
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(hwnd_, &paint);
    SendMessageW(hwnd_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Signed division: a client area smaller than the icon gives a negative
    // offset truncated toward zero.
    const int x = (static_cast<int>(client.right - client.left) - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (static_cast<int>(client.bottom - client.top) - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, icon);
    EndPaint(hwnd_, &paint);
    return true;
}

LRESULT Dialog::DefaultWindowProc(const Message& message) const {
    return DefWindowProcW(hwnd_, message.id, message.wParam, message.lParam);
}

Reply Dialog::HandleMessage(const Message& message) {
    switch (message.id) {
        case WM_INITDIALOG:
            return OnInitDialog() ? TRUE : FALSE;
        case WM_COMMAND:
            // Buttons, Enter and Esc send BN_CLICKED (0); accelerators send 1.
            if (HIWORD(message.wParam) == BN_CLICKED || HIWORD(message.wParam) == 1) {
                if (LOWORD(message.wParam) == IDOK) {
                    OnOK();
                    return kHandled;
                }
                if (LOWORD(message.wParam) == IDCANCEL) {
                    OnCancel();
                    return kHandled;
                }
            }
            return kDefaultProcessing;
        default:
            return kDefaultProcessing;
    }
}

bool Dialog::OnInitDialog() {
    ApplyDialogInitData();
    UpdateData(false);
    return true;
}

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::PreTranslateMessage(MSG&) { return false; }

void Dialog::OnOK() {
    UpdateData(true);
    EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::ApplyDialogInitData() {
    // Windows does not apply this resource by itself; see dialog_init_data.h.
    const HRSRC found = FindResourceW(instance_, MAKEINTRESOURCEW(templateId_), MAKEINTRESOURCEW(kResourceTypeDialogInit));
    if (found == nullptr) return;
    const HGLOBAL loaded = LoadResource(instance_, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr) return;
    for (const DialogInitEntry& entry : ParseDialogInitData(data, SizeofResource(instance_, found))) {
        UINT message = 0;
        if (entry.message == kInitComboAddString || entry.message == CB_ADDSTRING) {
            message = CB_ADDSTRING;
        } else if (entry.message == kInitListAddString || entry.message == LB_ADDSTRING) {
            message = LB_ADDSTRING;
        } else {
            continue;
        }
        const std::wstring text = Utf8ToWide(entry.text);
        SendDlgItemMessageW(hwnd_, entry.controlId, message, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

INT_PTR CALLBACK Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* self = nullptr;
    if (message == WM_INITDIALOG) {
        // The window is bound to its object once, here; messages that come
        // before it (WM_SETFONT) get the default processing.
        self = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        self->hwnd_ = hwnd;
    } else {
        self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (self == nullptr) return FALSE;

    const Reply reply = self->HandleMessage(Message{message, wParam, lParam});

    if (message == WM_NCDESTROY) {
        std::erase(modelessWindows, hwnd);
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->hwnd_ = nullptr;
        if (!self->ended_) {
            self->ended_ = true;
            self->result_ = -1;
        }
    }
    if (!reply) return FALSE;
    if (ResultIsReturnValue(message)) return static_cast<INT_PTR>(*reply);
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, static_cast<LONG_PTR>(*reply));
    return TRUE;
}

}  // namespace dialogkit
