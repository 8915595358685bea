/*
 * Gathers failure reasons in two parallel lists, wordings and codes, and joins them into text; a
 * verdict with no reasons is a pass.
 */
#include "verdict.h"

namespace unit_verdict {

std::string CountedReason(uint64_t count, std::string_view one, std::string_view many) {
    std::string text = std::to_string(count);
    text += ' ';
    text += count == 1 ? one : many;
    return text;
}

Verdict& Verdict::Count(ReasonCode code, uint64_t count, std::string_view one, std::string_view many) {
    // A zero count adds nothing, so a check that found no faults leaves the verdict passing.
    if (count != 0) Add(code, CountedReason(count, one, many));
    return *this;
}

Verdict& Verdict::Add(ReasonCode code, std::string reason) {
    // Both lists grow together, so the same index gives a reason and its code.
    reasons_.push_back(std::move(reason));
    codes_.push_back(code);
    return *this;
}

std::string Verdict::CodesText() const {
    std::string text;
    for (ReasonCode code : codes_) {
        if (!text.empty()) text += ' ';
        text += code.text();
    }
    return text;
}

std::string Verdict::ReasonsText() const {
    std::string text;
    for (const std::string& reason : reasons_) {
        if (!text.empty()) text += ", ";
        text += reason;
    }
    return text;
}

std::string_view CodeOfReasonText(std::string_view reason) {
    // The first row whose words occur anywhere in the reason wins, so where two rows could match,
    // their order in the table decides the code.
    for (const ReasonCodeRow& row : kReasonCodes) {
        if (reason.find(row.words) != std::string_view::npos) return row.code.text();
    }
    return kOtherReasonCode;
}

std::string Verdict::Text() const {
    return passed() ? std::string("PASS") : "FAIL (" + ReasonsText() + ")";
}

std::string Verdict::Line() const { return "Verdict: " + Text(); }

}  // namespace unit_verdict
