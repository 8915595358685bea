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
    shownText_.clear();  // the status follows at the next refresh
}

RateReaderWatch::Death RateReaderWatch::Watch() {
    if (gone_) return Death::None;
    const RawInputReader::State state = reader_.state();
    const std::string when = TimeOfDay();
    if (state == RawInputReader::State::NotStarted) {
        // A process that could not be created (a busy machine) is tried
        // once more; after that its status says why, and Reset tries again.
        if (restartsLeft_ == 0) return Death::None;
        --restartsLeft_;
        if (reader_.Start()) note_ = " It could not be started at first and was started again at " + when + ".";
        shownText_.clear();
        return Death::Restarted;
    }
    if (state != RawInputReader::State::Died) return Death::None;
    if (restartsLeft_ > 0) {
        --restartsLeft_;
        note_ = " The reader stopped and was started again at " + when + ".";
        reader_.Restart();
        shownText_.clear();  // the status follows now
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
    const ReaderFacts facts = reader_.Facts();
    // Died: Watch says what happens next.
    if (gone_ || facts.state == RawInputReader::State::Died) return {};
    const std::string text = ReaderStatusText(facts, note_);
    if (text == shownText_) return {};
    shownText_ = text;
    // The reader's progress does not cover what the window said since; a
    // fault (not started, slow, not available) does.
    if (ReaderStatusIsProgress(facts) && !statusIsReaders) return {};
    return text;
}

}  // namespace mouse_tester
