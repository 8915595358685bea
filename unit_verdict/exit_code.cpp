/*
 * Reduces the last verdict and the write state to one exit code.
 */
#include "exit_code.h"

namespace unit_verdict {

ExitCode BenchExitCode(bool lastUnitPassed, bool writeFailed) {
    if (writeFailed) return ExitCode::kWriteFailed;
    return lastUnitPassed ? ExitCode::kPassed : ExitCode::kFailed;
}

}  // namespace unit_verdict
