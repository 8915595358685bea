/*
 * Builds the verdict's text from a list of reasons; no separate pass flag exists, so an empty list
 * is what makes a pass.
 */
#include "verdict.h"

namespace unit_verdict {

std::string CountedReason(uint64_t count, std::string_view one, std::string_view many) {
    std::string text = std::to_string(count);
    text += ' ';
    text += count == 1 ? one : many;
    return text;
}

Verdict& Verdict::Count(uint64_t count, std::string_view one, std::string_view many) {
    // A zero count must add nothing, since even a "0 keys" reason would turn the verdict into
    // FAIL. Returning *this lets calls be chained, in the order the reasons should appear.
    if (count != 0) reasons_.push_back(CountedReason(count, one, many));
    return *this;
}

Verdict& Verdict::Add(std::string reason) {
    reasons_.push_back(std::move(reason));
    return *this;
}

std::string Verdict::ReasonsText() const {
    std::string text;
    for (const std::string& reason : reasons_) {
        if (!text.empty()) text += ", ";
        text += reason;
    }
    return text;
}

std::string Verdict::Text() const {
    return passed() ? std::string("PASS") : "FAIL (" + ReasonsText() + ")";
}

std::string Verdict::Line() const { return "Verdict: " + Text(); }

}  // namespace unit_verdict
