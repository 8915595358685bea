// The texts a window's controls show, kept so that a refresh sets only the
// texts that changed: setting a static's text redraws it, and a window that
// refreshes ten times a second would flicker otherwise.
//
//   dialogkit::ShownTexts shown;   // one per panel
//   shown.Set(hwnd(), IDC_REPORTS, std::to_string(reports));
//   shown.Forget();                // the window was built anew: set each once
#pragma once

#include <windows.h>

#include <string>
#include <unordered_map>

#include "data_exchange.h"

namespace dialogkit {

class ShownTexts {
public:
    // Sets control `id` of `dialog` to `text` (UTF-8) unless it shows it already.
    void Set(HWND dialog, int id, const std::string& text) {
        const auto found = shown_.find(id);
        if (found != shown_.end() && found->second == text) return;
        shown_[id] = text;
        SetDlgItemTextW(dialog, id, Utf8ToWide(text).c_str());
    }
    void Forget() { shown_.clear(); }

private:
    std::unordered_map<int, std::string> shown_;
};

}  // namespace dialogkit
