/*
 * Moves values between a dialog's controls and the caller's variables through window calls and
 * messages. The direction flag given to the exchange decides whether a value call reads the
 * control or writes it, so one binding list serves both ways. Controls are handled in UTF-16; the
 * std::string overloads convert around the wide ones, using the two converters that open the code.
 */
#include "data_exchange.h"

namespace dialogkit {

std::wstring Utf8ToWide(std::string_view text) {
    // A zero length makes the conversion call fail, so empty text is answered here.
    if (text.empty()) return {};
    // Called without a buffer, it returns only the size needed. The explicit byte count leaves out
    // a terminator: the two bytes C3 A9 give length 1.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string WideToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

namespace {

std::wstring WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    // Drops the terminator's place: "abc" has length 3, a buffer of 4 and 3 copied, so 3 remain. A
    // failed copy leaves an empty string.
    text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
    return text;
}

std::wstring ComboItemText(HWND combo, LRESULT index) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR || length <= 0) return {};
    // CB_GETLBTEXT is told no buffer size and writes a terminator too, hence the extra element.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
    return text;
}

}  // namespace

std::wstring Control::Text() const { return WindowText(hwnd_); }

void DataExchange::Check(int id, int& value) {
    const HWND control = Item(id);
    if (fromControls_) {
        value = static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0));
    } else {
        SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

void DataExchange::Text(int id, std::wstring& value) {
    const HWND control = Item(id);
    if (fromControls_) {
        value = WindowText(control);
    } else {
        SetWindowTextW(control, value.c_str());
    }
}

void DataExchange::Text(int id, std::string& value) {
    // When reading, the old value is not converted, since the wide overload replaces it.
    std::wstring wide = fromControls_ ? std::wstring() : Utf8ToWide(value);
    Text(id, wide);
    if (fromControls_) value = WideToUtf8(wide);
}

void DataExchange::ComboIndex(int id, int& value) {
    const HWND combo = Item(id);
    if (fromControls_) {
        // CB_ERR is -1, the "none selected" of the field.
        value = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    } else {
        // A value of -1 clears the selection, so "none selected" survives a round trip.
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
    }
}

void DataExchange::ComboSelectionText(int id, std::wstring& value) {
    const HWND combo = Item(id);
    if (fromControls_) {
        const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        value = selected == CB_ERR ? std::wstring() : ComboItemText(combo, selected);
    } else {
        // Start index -1 searches the whole list from the top; the match is a
        // case-insensitive prefix match.
        SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
    }
}

void DataExchange::ComboSelectionText(int id, std::string& value) {
    std::wstring wide = fromControls_ ? std::wstring() : Utf8ToWide(value);
    ComboSelectionText(id, wide);
    if (fromControls_) value = WideToUtf8(wide);
}

void DataExchange::Bind(int id, Control& control) {
    // Runs alike in both directions; an attached control keeps its handle.
    if (!control.IsAttached()) control.Attach(Item(id));
}

}  // namespace dialogkit
