// What the Key timing window lends its two panels (the verdict panel and the
// table panel), and the small pieces both use: the window, its captions in
// the system's language, the keyboard window's picture drawn again, and the
// common file boxes and warnings. The window implements the host; each panel
// keeps a reference from the window's construction on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace keyboard_tester {

class KeyPanelHost {
public:
    virtual HWND window() const = 0;
    // The string `stringId` (a Simplified Chinese caption's id) in the
    // system's language.
    virtual std::wstring Caption(int stringId) const = 0;
    // The keyboard window's picture, so that chatter frames and the tested
    // keys follow the statistics.
    virtual void RepaintOwner() = 0;
    // Every figure, the verdict and the list shown anew.
    virtual void Refresh() = 0;
    // The window's one data exchange, from the controls or to them.
    virtual void Exchange(bool fromControls) = 0;

protected:
    ~KeyPanelHost() = default;
};

enum class FileDialog { kOpen, kSave };
inline constexpr wchar_t kTextFilter[] = L"Text (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
inline constexpr wchar_t kProfileFilter[] = L"Key profile (*.txt)\0*.txt\0All files (*.*)\0*.*\0";

// The common Open or Save dialog over `path` (its start value on entry);
// false when cancelled.
bool ChooseFile(HWND owner, FileDialog kind, const wchar_t* filter, wchar_t (&path)[MAX_PATH]);
// A warning box titled with the program's name.
void ShowMessage(HWND owner, const wchar_t* text);
// Sets control `id`'s text only when it differs, so that a refresh ten times
// a second does not flicker.
void SetTextIfChanged(HWND dialog, int id, const std::wstring& text);
inline std::wstring Number(uint64_t value) { return std::to_wstring(value); }

}  // namespace keyboard_tester
