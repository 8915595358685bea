// A dialog built from its template and run by our own modal loop, with a
// handler table per dialog class and data exchange between fields and
// controls.
//
//   class MainDialog : public dialogkit::Dialog {
//   public:
//       MainDialog() : Dialog(IDD_MAIN) {}
//   protected:
//       dialogkit::Reply HandleMessage(const dialogkit::Message& m) override {
//           using H = dialogkit::Handler<MainDialog>;
//           static constexpr H kHandlers[] = {
//               H::OnMessage(WM_PAINT, &MainDialog::OnPaint),
//               H::OnCommand(IDC_START, BN_CLICKED, &MainDialog::OnStart),
//           };
//           if (auto reply = dialogkit::Dispatch(*this, kHandlers, m)) return reply;
//           return Dialog::HandleMessage(m);
//       }
//       void DoDataExchange(dialogkit::DataExchange& dx) override {
//           dx.Check(IDC_OPTION, option);
//       }
//   };
//   MainDialog dialog;
//   dialog.RunModal();
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

namespace dialogkit {

class DataExchange;

// A message as the dialog procedure received it.
struct Message {
    UINT id;
    WPARAM wParam;
    LPARAM lParam;
};

// A handler's answer: the message's result, or nothing to leave the message
// to the base class and then to the dialog manager's default processing.
// The dialog procedure returns the result directly for the messages whose
// result is the procedure's return value (WM_CTLCOLOR..., WM_QUERYDRAGICON,
// WM_INITDIALOG, ...) and through DWLP_MSGRESULT for all others.
using Reply = std::optional<LRESULT>;
inline constexpr Reply kDefaultProcessing = std::nullopt;
inline constexpr Reply kHandled = Reply(0);

// One entry of a dialog class's handler table.
template <class D>
struct Handler {
    enum class Kind { Message, Command, Notify };
    using Method = Reply (D::*)(const dialogkit::Message&);

    Kind kind;
    UINT message;  // Kind::Message
    int id;        // control id (Command, Notify)
    UINT code;     // notification code (Command, Notify)
    Method method;

    static constexpr Handler OnMessage(UINT message, Method method) {
        return {Kind::Message, message, 0, 0, method};
    }
    // WM_COMMAND from control `id` with notification `code` (BN_CLICKED, CBN_SELCHANGE, ...).
    static constexpr Handler OnCommand(int id, UINT code, Method method) {
        return {Kind::Command, WM_COMMAND, id, code, method};
    }
    // WM_NOTIFY from control `id` with notification `code`.
    static constexpr Handler OnNotify(int id, UINT code, Method method) {
        return {Kind::Notify, WM_NOTIFY, id, code, method};
    }

    bool Matches(const dialogkit::Message& m) const {
        if (m.id != message) return false;
        switch (kind) {
            case Kind::Message:
                return true;
            case Kind::Command:
                return LOWORD(m.wParam) == static_cast<WORD>(id) && HIWORD(m.wParam) == code;
            case Kind::Notify: {
                const auto* header = reinterpret_cast<const NMHDR*>(m.lParam);
                return header != nullptr && header->idFrom == static_cast<UINT_PTR>(id) && header->code == code;
            }
        }
        return false;
    }
};

// Calls the first entry of `table` that matches the message and returns its
// answer; nothing when no entry matches.
template <class D, std::size_t N>
Reply Dispatch(D& self, const Handler<D> (&table)[N], const Message& message) {
    for (const Handler<D>& entry : table) {
        if (entry.Matches(message)) return (self.*entry.method)(message);
    }
    return kDefaultProcessing;
}

// Command id of the About item on the system menu.
inline constexpr UINT kAboutCommandId = 16;

// True for a WM_SYSCOMMAND whose command id, with its low four bits cleared
// (the system uses them), is the About item's.
inline bool IsAboutCommand(WPARAM wParam) { return (static_cast<UINT>(wParam) & 0xFFF0u) == kAboutCommandId; }

// A string of the string table, empty when it is missing.
std::wstring LoadStringResource(HINSTANCE instance, UINT id);

// The running program's file name without folder and extension.
std::wstring ExecutableBaseName();

class Dialog {
public:
    // `instance` holds the template and the resources; null: the program's.
    explicit Dialog(UINT templateId, HINSTANCE instance = nullptr);
    virtual ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Builds the window from the template, disables the owner and runs the
    // modal loop until EndDialog; then enables the owner again, destroys the
    // window and returns the result given to EndDialog. Returns -1 when the
    // window cannot be built, when GetMessage fails, when WM_QUIT arrives
    // (it is posted again for the outer loop) or when the window is destroyed
    // without EndDialog.
    INT_PTR RunModal(HWND owner = nullptr);

    // Builds the window as a modeless dialog owned by `owner` and shows it.
    // While it exists, the modal loop of any dialog on this thread gives it
    // its keyboard interface (Tab, mnemonics, Esc). False when it cannot be
    // built. EndDialog then destroys the window.
    bool CreateModeless(HWND owner);

    // Ends the modal loop with `result`; the window goes when RunModal returns.
    // A modeless dialog's window goes at once.
    void EndDialog(INT_PTR result);

    // Runs DoDataExchange: fields into the controls, or controls into the fields.
    void UpdateData(bool fromControls);

    HWND hwnd() const { return hwnd_; }
    HINSTANCE instance() const { return instance_; }
    UINT templateId() const { return templateId_; }
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
    LRESULT SendItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendDlgItemMessageW(hwnd_, id, message, wParam, lParam);
    }

    // When the window has a system menu and string `stringId` is not empty:
    // appends a separator and the About item (kAboutCommandId) with that text.
    void AppendAboutItem(UINT stringId);

    // The minimised window's painting: when the window is iconic, erases the
    // background (WM_ICONERASEBKGND) and draws `icon` centred in the client
    // area, then returns true. Returns false otherwise, painting nothing.
    bool PaintMinimizedIcon(HICON icon);

    // DefWindowProcW's answer to a message, e.g. the brush a control colour
    // message gets by default. (DefDlgProcW would call the dialog procedure
    // again, so the window procedure beneath it answers.)
    LRESULT DefaultWindowProc(const Message& message) const;

protected:
    // Every message from WM_INITDIALOG on. The base class handles
    // WM_INITDIALOG (OnInitDialog) and the IDOK and IDCANCEL commands.
    virtual Reply HandleMessage(const Message& message);

    // Fills list and combo boxes from the dialog initialisation data and
    // exchanges the fields into the controls. True: the dialog manager sets
    // the focus.
    virtual bool OnInitDialog();

    // One line per binding; see DataExchange.
    virtual void DoDataExchange(DataExchange& dx);

    // Sees each message of the modal loop for the window or its controls
    // before the dialog's keyboard interface; true consumes it.
    virtual bool PreTranslateMessage(MSG& message);

    // IDOK: fields from the controls, then EndDialog(IDOK).
    virtual void OnOK();
    // IDCANCEL (Esc, the close box, system menu Close): EndDialog(IDCANCEL).
    virtual void OnCancel();

    // Sends the add-string messages of the template's initialisation data.
    void ApplyDialogInitData();

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool IsOwnMessage(const MSG& message) const;
    INT_PTR RunLoop();

    UINT templateId_;
    HINSTANCE instance_;
    HWND hwnd_ = nullptr;
    bool ended_ = false;
    bool modeless_ = false;
    INT_PTR result_ = -1;
};

}  // namespace dialogkit
