/*
 * Asks for file names, writes whole files, shows warnings and fills the clipboard for the window.
 * Saving a log runs in one pass: SaveCsvLog gets a path from the file box, FormatCsvLog makes the
 * text, WriteFileText writes it, and the sentence returned tells the result.
 */
#include "rate_files_win.h"

#include "data_exchange.h"
#include "dialog.h"
#include "rate_log.h"

#include <cstring>

namespace mouse_tester {

namespace {

// Pairs of label and pattern, each ended by a null; the literal's own final null makes the double
// null that ends the list.
constexpr wchar_t kCsvFilter[] = L"CSV logs (*.csv)\0*.csv\0All files (*.*)\0*.*\0";
constexpr wchar_t kPngFilter[] = L"PNG pictures (*.png)\0*.png\0All files (*.*)\0*.*\0";

}  // namespace

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void ShowRateMessage(HWND owner, const std::wstring& text) {
    const std::wstring caption = dialogkit::ExecutableBaseName() + L" report rate";
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONWARNING);
}

namespace {

// The box keeps bare pointers, so `path`, `title` and `filter` must outlive the dialog call.
// `path` must hold MAX_PATH characters and start as a terminated string, even if empty.
OPENFILENAMEW FileBox(HWND owner, wchar_t* path, const wchar_t* title, const wchar_t* filter, DWORD flags) {
    OPENFILENAMEW box{};
    box.lStructSize = sizeof box;
    box.hwndOwner = owner;
    box.lpstrFilter = filter;
    box.lpstrFile = path;
    box.nMaxFile = MAX_PATH;
    box.lpstrTitle = title;
    box.Flags = flags;
    return box;
}

}  // namespace

OPENFILENAMEW CsvLogBox(HWND owner, wchar_t* path, const wchar_t* title, DWORD flags) {
    return FileBox(owner, path, title, kCsvFilter, flags);
}

OPENFILENAMEW PngPictureBox(HWND owner, wchar_t* path, const wchar_t* title) {
    OPENFILENAMEW box = FileBox(owner, path, title, kPngFilter, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);
    box.lpstrDefExt = L"png";
    return box;
}

bool WriteFileText(const std::wstring& path, const std::string& text) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as failure too, so true means that each byte was taken.
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    CloseHandle(file);
    return ok;
}

std::string SaveCsvLog(HWND owner, const std::string& deviceName, int cpi, const std::vector<RawReport>& reports,
                       int64_t frequency) {
    // The suggested name; the dialog overwrites this buffer with the full path chosen.
    wchar_t path[MAX_PATH] = L"report-rate.csv";
    OPENFILENAMEW box = CsvLogBox(owner, path, L"Save CSV log", OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);
    box.lpstrDefExt = L"csv";
    if (!GetSaveFileNameW(&box)) return {};
    // FormatCsvLog sets this to the number of reports it left out; with 100 reports, 3 of them
    // absolute, the text says 97 saved.
    size_t absolute = 0;
    if (!WriteFileText(path, FormatCsvLog(deviceName, cpi, reports, frequency, &absolute))) {
        ShowRateMessage(owner, std::wstring(L"Cannot write ") + path + L".");
        return {};
    }
    std::string said = "Saved " + std::to_string(reports.size() - absolute) + " reports to " +
                       dialogkit::WideToUtf8(FileNameOf(path)) + ".";
    if (absolute > 0) said += " Left out " + std::to_string(absolute) + " absolute reports (positions, not motion).";
    return said;
}

void CopyToClipboard(HWND owner, const std::wstring& text) {
    if (!OpenClipboard(owner)) return;
    EmptyClipboard();
    // One character more than size(), for the terminating null that CF_UNICODETEXT needs.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    // SetClipboardData needs movable global memory, unlocked before it is handed over.
    if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* data = GlobalLock(memory)) {
            memcpy(data, text.c_str(), bytes);
            GlobalUnlock(memory);
            // The clipboard owns the memory once it has taken it.
            if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

}  // namespace mouse_tester
