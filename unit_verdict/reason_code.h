// The stable codes of the verdict's reasons: one short word per kind of
// fault, the same in both tools, in the ledger's "Reason codes" column, so
// that the reasons of many units group (a Pareto), whatever counts or rates
// their wording holds. Portable.
//
// A code is lower case ASCII letters, digits and '-'. A new kind of reason
// gets a new row in kReasonCodes and a constant here; a code once written is
// never renamed nor given to another kind.
#pragma once

#include <string_view>

namespace unit_verdict {

class ReasonCode {
public:
    constexpr explicit ReasonCode(std::string_view code) : code_(code) {}
    constexpr std::string_view text() const { return code_; }
    friend constexpr bool operator==(ReasonCode a, ReasonCode b) { return a.code_ == b.code_; }

private:
    std::string_view code_;
};

namespace reason {
// Both tools.
inline constexpr ReasonCode kUntested{"untested"};  // keys or buttons never pressed
inline constexpr ReasonCode kRate{"rate"};          // the report rate is not the one expected
// Taplore.
inline constexpr ReasonCode kChatter{"chatter"};    // keys that chatter
inline constexpr ReasonCode kPhantom{"phantom"};    // phantom releases
inline constexpr ReasonCode kNoKeys{"no-keys"};     // the profile holds no key to judge
// Trackmere.
inline constexpr ReasonCode kBounce{"bounce"};      // buttons that bounce
inline constexpr ReasonCode kWheel{"wheel"};        // a wheel way untested, wheel reversals
inline constexpr ReasonCode kTilt{"tilt"};          // a tilt way untested, or the tilt not judged
inline constexpr ReasonCode kAxis{"axis"};          // an axis not moved
inline constexpr ReasonCode kMissing{"missing"};    // reports lost or missing
inline constexpr ReasonCode kHoles{"holes"};        // too many holes
inline constexpr ReasonCode kSkipped{"skipped"};    // skipped polls
inline constexpr ReasonCode kClickMotion{"click-motion"};  // clicks with motion
inline constexpr ReasonCode kRepeat{"repeat"};      // reports sent again with the same counts
inline constexpr ReasonCode kNotJudged{"not-judged"};  // too little fast motion to judge loss
}  // namespace reason

// Every code with the words its reasons are written with, in the order they
// are tried: a ledger row written before the "Reason codes" column has each
// reason's code found by the first row whose `words` the reason holds
// ("tilt left untested" is a tilt reason, "wheel up untested" a wheel one,
// "rate not measured" a rate one, so they come before "untested"), and
// "other" where none fits.
struct ReasonCodeRow {
    ReasonCode code;
    std::string_view words;  // a piece of the reason's text
};

inline constexpr ReasonCodeRow kReasonCodes[] = {
    {reason::kTilt, "tilt"},  // "tilt wheel not judged", "tilt left untested"
    {reason::kWheel, "wheel"},
    {reason::kRate, "rate"},
    {reason::kNoKeys, "no keys to judge"},
    {reason::kChatter, "chatter"},
    {reason::kPhantom, "phantom"},
    {reason::kBounce, "bounce"},
    {reason::kAxis, "axis unmoved"},
    {reason::kNotJudged, "loss not judged"},
    {reason::kRepeat, "repeated report"},
    {reason::kMissing, "missing"},
    {reason::kMissing, "lost"},
    {reason::kHoles, "holes"},
    {reason::kSkipped, "skipped poll"},
    {reason::kClickMotion, "with motion"},
    {reason::kUntested, "untested"},
};

// The code of a reason whose code was not written, by kReasonCodes.
inline constexpr std::string_view kOtherReasonCode = "other";
std::string_view CodeOfReasonText(std::string_view reason);

}  // namespace unit_verdict
