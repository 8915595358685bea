#include "rate_reader_watch_win.h"

#include <windows.h>

#include <cstdio>

namespace mouse_tester {

namespace {

// "12:34:56", the local time of day.
std::string TimeOfDay() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
    return text;
}

}  // namespace

void RateReaderWatch::StartLive() {
    if (reader_.state() == RawInputReader::State::Died || gone_) reader_.Stop();
    restartsLeft_ = 1;
    gone_ = false;
    note_.clear();
    reader_.Start();
    shownState_ = RawInputReader::State::Stopped;  // the status follows at the next refresh
}

RateReaderWatch::Death RateReaderWatch::Watch() {
    if (gone_ || reader_.state() != RawInputReader::State::Died) return Death::None;
    const std::string when = TimeOfDay();
    if (restartsLeft_ > 0) {
        --restartsLeft_;
        note_ = " The reader stopped and was started again at " + when + ".";
        reader_.Restart();
        shownState_ = RawInputReader::State::Stopped;  // the status follows now
        return Death::Restarted;
    }
    // Again: the figures stay as they were when it stopped.
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    goneTicks_ = now.QuadPart;
    gone_ = true;
    goneAt_ = when;
    reader_.EndProcess();  // its counters (the lost reports) stay shown
    return Death::GivenUp;
}

std::string RateReaderWatch::GivenUpText() const {
    return "The raw-input reader stopped at " + goneAt_ +
           ", after it had been started again once; the figures are those of then. Reset starts a new one.";
}

std::string RateReaderWatch::StateText(bool statusIsReaders) {
    const RawInputReader::State state = reader_.state();
    if (gone_ || state == shownState_) return {};
    shownState_ = state;
    // The reader's progress does not cover what the window said since.
    const bool progress = state == RawInputReader::State::Starting || state == RawInputReader::State::Reading;
    if (progress && !statusIsReaders) return {};
    switch (state) {
        case RawInputReader::State::Starting: return "Starting the raw-input reader..." + note_;
        case RawInputReader::State::Reading: return "Reading raw input from every mouse." + note_;
        case RawInputReader::State::Died: return {};  // Watch says what happens
        default: return "Raw mouse input is not available here; open a CSV log to see its figures.";
    }
}

}  // namespace mouse_tester
