// The Report rate window's live input: the session that the raw-input
// reader feeds (started, drained, watched, its state on the status line),
// the device list and which device is shown and judged, and the time the
// live figures are of.
#include "rate_dialog_win.h"

#include "unit_under_test.h"

namespace mouse_tester {

void RateDialog::StartLive() {
    // A new session: the reader's queue is emptied into nothing.
    while (watch.reader().Drain(drained.data(), drained.size()) > 0) {
    }
    auto session = std::make_unique<RateAnalysis>(RawInputReader::Frequency());
    session->SetBounceThresholdMs(threshold.ms());
    view_.ShowLive(std::move(session));
    deviceChoice = 0;
    plots.ShowLive();
    deviceNames.clear();
    watch.StartLive();  // a reader that died is started anew; a running one goes on
    readerLostAtStart = watch.reader().lost();  // a reader that goes on has counted before
    statusFromReader = true;
    RefreshDevices();
    Refresh();
}

void RateDialog::WatchReader() {
    if (view_.showingLog()) return;
    Drain();  // what a dead reader had queued still counts
    switch (watch.Watch()) {
        case RateReaderWatch::Death::Restarted:
            statusFromReader = true;
            RefreshReaderState();
            break;
        case RateReaderWatch::Death::GivenUp:
            SetStatus(watch.GivenUpText());
            break;
        default:
            break;
    }
}

void RateDialog::Drain() {
    if (view_.showingLog() || !view_.has()) return;
    for (;;) {
        const size_t n = watch.reader().Drain(drained.data(), drained.size());
        for (size_t i = 0; i < n; ++i) view_.session().Add(drained[i]);
        if (n < drained.size()) break;
    }
    // A loss that no report followed yet (the session's end) is counted too.
    const uint64_t lost = watch.reader().lost();
    if (lost >= readerLostAtStart) view_.session().NoteReaderLost(lost - readerLostAtStart);
}

void RateDialog::RefreshDevices() {
    if (!view_.has()) return;
    const int count = view_.session().deviceCount();
    if (deviceNames.empty() || static_cast<int>(deviceNames.size()) > count) {
        deviceCombo.Send(CB_RESETCONTENT);
        unitItemText = "Unit under test (the most tested)";
        deviceCombo.Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(dialogkit::Utf8ToWide(unitItemText).c_str()));
        deviceCombo.Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"All devices"));
        deviceNames.clear();
        deviceCombo.Send(CB_SETCURSEL, static_cast<WPARAM>(deviceChoice));
    }
    while (static_cast<int>(deviceNames.size()) < count) {
        const uint64_t handle = view_.session().deviceHandle(static_cast<int>(deviceNames.size()));
        deviceNames.push_back(view_.showingLog() ? view_.logName() : RawInputReader::DeviceName(handle));
        const std::wstring name = dialogkit::Utf8ToWide(deviceNames.back());
        deviceCombo.Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    // Two devices tested something: the first item says so, and which one
    // is judged.
    const int tested = TestedDevices();
    const std::string text = tested >= 2 ? "Unit under test: " + NameOf(mouse_tester::UnitUnderTest(view_.session())) +
                                               " (" + std::to_string(tested) + " devices tested)"
                                         : "Unit under test (the most tested)";
    if (text == unitItemText) return;
    unitItemText = text;
    deviceCombo.Send(CB_DELETESTRING, 0);
    deviceCombo.Send(CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(dialogkit::Utf8ToWide(text).c_str()));
    deviceCombo.Send(CB_SETCURSEL, static_cast<WPARAM>(deviceChoice));
}

int RateDialog::TestedDevices() const {
    return view_.has() && !view_.showingLog() ? mouse_tester::DevicesTested(view_.session()) : 0;
}

dialogkit::Reply RateDialog::OnSetCursor(const dialogkit::Message& m) {
    // A press over this window or one of its controls comes here first (a
    // control's default handling asks its parent): a click on our own
    // window, made with whichever mouse, the bench's.
    if (HIWORD(m.lParam) == WM_LBUTTONDOWN && view_.has() && !view_.showingLog()) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        view_.session().NoteOwnWindowClick(now.QuadPart);
    }
    return dialogkit::kDefaultProcessing;
}

void RateDialog::RefreshReaderState() {
    if (view_.showingLog() || loadJob) return;
    const std::string text = watch.StateText(statusFromReader);
    if (!text.empty()) SetStatus(text, true);
}

int RateDialog::SelectedDevice() const {
    return view_.has() ? ShownDevice(view_.session(), deviceChoice) : RateAnalysis::kAllDevices;
}

int RateDialog::JudgedDevice() const {
    return view_.has() ? mouse_tester::JudgedDevice(view_.session(), deviceChoice) : RateAnalysis::kAllDevices;
}

std::string RateDialog::SelectedName() const { return NameOf(SelectedDevice()); }

std::string RateDialog::JudgedName() const { return NameOf(JudgedDevice()); }

std::string RateDialog::NameOf(int device) const {
    if (device >= 0 && device < static_cast<int>(deviceNames.size())) return deviceNames[static_cast<size_t>(device)];
    if (device >= 0 && view_.has()) {
        return view_.showingLog() ? view_.logName() : RawInputReader::DeviceName(view_.session().deviceHandle(device));
    }
    return view_.showingLog() ? view_.logName() : "All devices";
}

int64_t RateDialog::Now() const {
    if (view_.showingLog() || !view_.has()) return view_.has() ? view_.Shown().lastTicks() : 0;
    if (watch.gone()) return watch.goneTicks();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace mouse_tester
