// The programs' exit codes for bench scripts (`start /wait`), when a report,
// summary or ledger is asked for on the command line. Portable.
#pragma once

namespace unit_verdict {

enum class ExitCode : int {
    kPassed = 0,       // the last unit passed
    kFailed = 1,       // the last unit failed
    kWriteFailed = 2,  // a report, summary or ledger row could not be written,
                       // or a switch of the command line came without its value
};

// A write failure wins over any verdict: a script must not take a unit for
// recorded when its record is missing.
ExitCode BenchExitCode(bool lastUnitPassed, bool writeFailed);

// What a run of units ends with. A unit in which nothing was tested leaves the
// last verdict as it was (it writes no ledger row either); before any unit was
// tested the last verdict is a failure.
class BenchOutcome {
public:
    void UnitEnded(bool anythingTested, bool passed) {
        if (anythingTested) lastPassed_ = passed;
    }
    void WriteFailed() { writeFailed_ = true; }
    ExitCode Code() const { return BenchExitCode(lastPassed_, writeFailed_); }

private:
    bool lastPassed_ = false;
    bool writeFailed_ = false;
};

}  // namespace unit_verdict
