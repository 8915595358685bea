// The Report rate window's watch on its raw-input reader process: a reader
// that ends without being asked (killed, crashed), or whose process could
// not be created, is started again once; if it ends again the figures stay
// as they were at that moment. It also says the reader's state on the
// window's status line, whenever what there is to say changes: starting,
// slow to start (and why), reading, not available (and why).
#pragma once

#include <cstdint>
#include <string>

#include "raw_input_reader_win.h"

namespace mouse_tester {

class RateReaderWatch {
public:
    enum class Death { None, Restarted, GivenUp };

    RawInputReader& reader() { return reader_; }
    const RawInputReader& reader() const { return reader_; }
    // A new live session: a reader that died is started anew, a running one
    // goes on; the one restart is granted again.
    void StartLive();
    // Checks whether the reader died (the caller has drained what it
    // queued) or could not be started: it is started again once, then
    // given up.
    Death Watch();
    // The status line's text for the reader's state when that changed since
    // it was last said; empty otherwise. `statusIsReaders`: the status line
    // says the reader's state now, which progress may replace.
    std::string StateText(bool statusIsReaders);
    // The status line's text after Death::GivenUp.
    std::string GivenUpText() const;
    bool gone() const { return gone_; }
    // When it was given up: the time the figures are of.
    int64_t goneTicks() const { return goneTicks_; }

private:
    RawInputReader reader_;
    std::string shownText_;  // what StateText last said; empty: say the state anew
    int restartsLeft_ = 1;  // a reader that dies is started again once
    bool gone_ = false;     // it died again: the figures stay as they were
    int64_t goneTicks_ = 0;
    std::string note_;      // the restart, said after the reader's state
    std::string goneAt_;
};

}  // namespace mouse_tester
