// The verdict's wording, shared by both tools' reports, windows and ledgers:
// "Verdict: PASS", or "Verdict: FAIL (115 keys untested, 2 keys chatter)" with
// the reasons in the order they were given and only those that apply. A
// counted reason reads "1 key untested" for one and "2 keys untested" for
// more. Every reason carries its stable code (reason_code.h): no reason is
// added without one. Portable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reason_code.h"

namespace unit_verdict {

// "1 key untested", "2 keys untested".
std::string CountedReason(uint64_t count, std::string_view one, std::string_view many);

// A reason as a rule gives it, before it joins a verdict.
struct Reason {
    ReasonCode code;
    std::string text;
};

class Verdict {
public:
    // Adds "<count> <one|many>" when count is not 0.
    Verdict& Count(ReasonCode code, uint64_t count, std::string_view one, std::string_view many);
    // Adds a reason worded by the caller (it must hold no ", " of its own, so
    // that a script can split the reasons).
    Verdict& Add(ReasonCode code, std::string reason);
    Verdict& Add(Reason reason) { return Add(reason.code, std::move(reason.text)); }

    bool passed() const { return reasons_.empty(); }
    // The reasons' texts, and their codes, in the same order.
    const std::vector<std::string>& reasons() const { return reasons_; }
    const std::vector<ReasonCode>& codes() const { return codes_; }

    // "PASS" or "FAIL"; the ledger's verdict column.
    std::string_view Word() const { return passed() ? "PASS" : "FAIL"; }
    // The reasons joined by ", " ("" when it passed); the ledger's reasons column.
    std::string ReasonsText() const;
    // The codes joined by " ", one a reason in the reasons' order ("" when it
    // passed); the ledger's "Reason codes" column.
    std::string CodesText() const;
    // "PASS" or "FAIL (reason, reason)".
    std::string Text() const;
    // "Verdict: " + Text(), the line of the reports and summaries.
    std::string Line() const;

private:
    std::vector<std::string> reasons_;
    std::vector<ReasonCode> codes_;
};

}  // namespace unit_verdict
