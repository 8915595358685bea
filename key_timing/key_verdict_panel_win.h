// The Key timing window's verdict panel: PASS or FAIL in large type with its
// reasons and the keys tested, the key profile and the unit's layout, the
// unit's ID, "Next unit" and "Save tested keys as profile...".
#pragma once

#include <windows.h>

#include <cstdint>

#include "key_bench_win.h"
#include "key_timing.h"
#include "key_timing_panel_win.h"

namespace keyboard_tester {

class KeyUnitEnder;

class KeyVerdictPanel {
public:
    KeyVerdictPanel(KeyPanelHost& host, KeyTiming& timing, const int32_t& layoutIndex, KeyBench& bench,
                    KeyUnitEnder& ender)
        : host_(host), timing_(timing), layoutIndex_(layoutIndex), bench_(bench), ender_(ender) {}
    ~KeyVerdictPanel();
    KeyVerdictPanel(const KeyVerdictPanel&) = delete;
    KeyVerdictPanel& operator=(const KeyVerdictPanel&) = delete;

    // The combos' items in the system's language.
    void AddItems();
    // The verdict's large font (deleted with the panel), the unit box and
    // the profile as the bench has them.
    void Init();
    // The verdict, its reasons, the keys tested and the ledger's status.
    void Show();
    // The verdict's static, drawn in the verdict's colour.
    bool Owns(HWND control) const;
    void Colour(HDC dc) const;

    void ProfileSelected();
    void LayoutChosen();
    void Learn();
    void UnitChanged();
    void UnitCompleted();
    // The Testing box completed: its text corrects the unit under test's ID.
    void TestingCompleted();
    void NextUnit();

private:
    // The combos and the file name as the bench's profile is.
    void ShowProfile();
    // The keyboard window's picture shows layout L, as its own layout box
    // would select it.
    void ShowLayoutOnOwner(int32_t L);
    HWND Item(int id) const { return GetDlgItem(host_.window(), id); }

    KeyPanelHost& host_;
    KeyTiming& timing_;
    const int32_t& layoutIndex_;
    KeyBench& bench_;
    KeyUnitEnder& ender_;
    HFONT font_ = nullptr;
    bool passed_ = false;
};

}  // namespace keyboard_tester
