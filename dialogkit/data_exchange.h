// Data exchange between a dialog's fields and its controls, one call per
// binding, in both directions:
//
//   void DoDataExchange(dialogkit::DataExchange& dx) override {
//       dx.ComboIndex(IDC_LAYOUT, layoutIndex);
//       dx.Check(IDC_AUTO, autoLayout);
//       dx.Text(IDC_STATUS, statusText);
//       dx.Bind(IDC_GAUGE, gauge);
//   }
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace dialogkit {

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// A thin wrapper of a control's window handle.
class Control {
public:
    Control() = default;
    explicit Control(HWND hwnd) : hwnd_(hwnd) {}

    void Attach(HWND hwnd) { hwnd_ = hwnd; }
    HWND hwnd() const { return hwnd_; }
    bool IsAttached() const { return hwnd_ != nullptr; }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendMessageW(hwnd_, message, wParam, lParam);
    }
    std::wstring Text() const;
    void SetText(const std::wstring& text) const { SetWindowTextW(hwnd_, text.c_str()); }
    void Enable(bool enable) const { EnableWindow(hwnd_, enable ? TRUE : FALSE); }
    bool IsEnabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
    void Show(bool show) const { ShowWindow(hwnd_, show ? SW_SHOW : SW_HIDE); }

private:
    HWND hwnd_ = nullptr;
};

class DataExchange {
public:
    DataExchange(HWND dialog, bool fromControls) : dialog_(dialog), fromControls_(fromControls) {}

    bool fromControls() const { return fromControls_; }

    // Check box state: 0 clear, 1 checked (2 indeterminate for three-state boxes).
    void Check(int id, int& value);
    // The control's whole text.
    void Text(int id, std::wstring& value);
    void Text(int id, std::string& value);  // UTF-8
    // Index of a combo box's selected item; -1 when none is selected.
    void ComboIndex(int id, int& value);
    // Towards the control: selects the first item from the top whose text
    // begins with `value`, letter case ignored (no match keeps the selection).
    // Towards the field: the selected item's text, empty when none is selected.
    void ComboSelectionText(int id, std::wstring& value);
    void ComboSelectionText(int id, std::string& value);  // UTF-8
    // Attaches `control` to the dialog's control `id` at the first exchange.
    void Bind(int id, Control& control);

private:
    HWND Item(int id) const { return GetDlgItem(dialog_, id); }

    HWND dialog_;
    bool fromControls_;
};

}  // namespace dialogkit
