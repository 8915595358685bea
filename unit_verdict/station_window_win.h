// The "Station figures" window, the same in both tools: a modeless window
// from the system menu that reads the ledger in use (or one opened from it)
// on a thread of its own, and shows for the tool, day and station chosen the
// units tested, the first-pass yield, the yield after retests and a Pareto
// chart of the reason codes: bars highest first, the cumulative share as a
// line. Nothing is read on the window's thread: Taplore's hook runs there,
// and a ledger on a network folder may take its time.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog.h"
#include "station_figures.h"
#include "station_window_ids.h"

namespace unit_verdict {

class StationWindow : public dialogkit::Dialog {
public:
    // `ledgerInUse`: the ledger's path, "" when the tool writes none.
    explicit StationWindow(std::function<std::wstring()> ledgerInUse);
    ~StationWindow() override;

    // "Station figures..." in `window`'s system menu, before About.
    static void AddMenuItem(HWND window);
    static bool IsMenuCommand(WPARAM wParam) { return (wParam & 0xFFF0) == IDM_STATION_FIGURES; }
    // Builds the window at the first call and reads the ledger in use; then
    // shows it in front and reads it again.
    void Open(HWND owner);

protected:
    dialogkit::Reply HandleMessage(const dialogkit::Message& m) override;
    void DoDataExchange(dialogkit::DataExchange& dx) override;
    bool OnInitDialog() override;
    void OnOK() override {}

private:
    struct Job;

    dialogkit::Reply OnToolChosen(const dialogkit::Message& m);
    dialogkit::Reply OnChosen(const dialogkit::Message& m);
    dialogkit::Reply OnReadAgain(const dialogkit::Message& m);
    dialogkit::Reply OnOpenLedger(const dialogkit::Message& m);
    dialogkit::Reply OnReadDone(const dialogkit::Message& m);
    dialogkit::Reply OnDrawItem(const dialogkit::Message& m);

    void Read(const std::wstring& path);
    // The days and stations of the tool chosen, into their boxes.
    void FillChoices();
    // The figures of the group chosen.
    void ShowChosen();
    const StationGroup* Chosen() const;
    void DrawPareto(HDC dc, const RECT& area) const;

    std::function<std::wstring()> ledgerInUse_;
    std::wstring path_;
    std::shared_ptr<Job> job_;  // the read under way or done last
    unsigned serial_ = 0;
    std::vector<StationGroup> groups_;
    std::vector<std::string> tools_, days_, stations_;
    int tool_ = 0, day_ = 0, station_ = 0;  // the boxes' choices: day and station 0 for all
};

}  // namespace unit_verdict
