/*
 * Turns the command line's switches into RateOptions by means of a table. A row either points at
 * the member that takes the value or names an Apply function, which sets a part of the verdict
 * settings and returns an error text, empty when the value was taken.
 */
#include "rate_options.h"

namespace mouse_tester {

namespace {

using unit_verdict::SwitchValue;
using Row = unit_verdict::SwitchRow<RateOptions>;

std::wstring ApplyButtons(RateOptions& o, const std::wstring& name, const std::wstring& value) {
    // A negative number means a value that is not accepted; returning here leaves verdict.buttons
    // as it was.
    const int buttons = ButtonsOptionValue(value);
    if (buttons < 0) return name + L" takes 2, 3 or 5.";
    o.verdict.buttons = buttons;
    return {};
}

std::wstring ApplyNoWheel(RateOptions& o, const std::wstring&, const std::wstring&) {
    o.verdict.wheel = false;
    return {};
}

std::wstring ApplyTilt(RateOptions& o, const std::wstring&, const std::wstring&) {
    o.verdict.tilt = true;
    return {};
}

std::wstring ApplyExpectRate(RateOptions& o, const std::wstring& name, const std::wstring& value) {
    const int hz = ExpectRateOptionValue(value);
    if (hz < 0) return name + L" takes 125, 250, 500, 1000, 2000, 4000 or 8000.";
    o.verdict.expectedHz = hz;
    return {};
}

// The lists of accepted values stand both here and in the Apply functions' error texts, so a
// change to one needs the other.
constexpr Row kSwitches[] = {
    {L"rate", SwitchValue::kPath, L"a path", &RateOptions::summaryPath},
    {L"load", SwitchValue::kPath, L"a path", &RateOptions::logPath},
    {L"buttons", SwitchValue::kText, L"2, 3 or 5", nullptr, ApplyButtons},
    {L"nowheel", SwitchValue::kNone, L"", nullptr, ApplyNoWheel},
    {L"tilt", SwitchValue::kNone, L"", nullptr, ApplyTilt},
    {L"expect-rate", SwitchValue::kText, L"125, 250, 500, 1000, 2000, 4000 or 8000", nullptr, ApplyExpectRate},
    {L"unit", SwitchValue::kText, L"an ID", &RateOptions::unitId},
    {L"ledger", SwitchValue::kPath, L"a path", &RateOptions::ledgerPath},
};

}  // namespace

RateOptions ParseRateOptions(const std::vector<std::wstring>& args, unit_verdict::FullPathFunction fullPath) {
    RateOptions options;
    const unit_verdict::CommandLineErrors errors = unit_verdict::ParseSwitches(args, kSwitches, options, fullPath);
    // The options come back even when there were faults, so the caller has to look at error and
    // valueMissing itself.
    options.error = errors.text;
    options.valueMissing = errors.valueMissing;
    return options;
}

}  // namespace mouse_tester
