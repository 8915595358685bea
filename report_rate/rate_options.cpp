#include "rate_options.h"

namespace mouse_tester {

namespace {

using unit_verdict::SwitchValue;
using Row = unit_verdict::SwitchRow<RateOptions>;

std::wstring ApplyRate(RateOptions& o, const std::wstring&, const std::wstring& value) {
    o.summaryPath = value;
    return {};
}

std::wstring ApplyLoad(RateOptions& o, const std::wstring&, const std::wstring& value) {
    o.logPath = value;
    return {};
}

std::wstring ApplyButtons(RateOptions& o, const std::wstring& name, const std::wstring& value) {
    const int buttons = ButtonsOptionValue(value);
    if (buttons < 0) return name + L" takes 2, 3 or 5.";
    o.verdict.buttons = buttons;
    return {};
}

std::wstring ApplyNoWheel(RateOptions& o, const std::wstring&, const std::wstring&) {
    o.verdict.wheel = false;
    return {};
}

std::wstring ApplyExpectRate(RateOptions& o, const std::wstring& name, const std::wstring& value) {
    const int hz = ExpectRateOptionValue(value);
    if (hz < 0) return name + L" takes 125, 250, 500, 1000, 2000, 4000 or 8000.";
    o.verdict.expectedHz = hz;
    return {};
}

std::wstring ApplyUnit(RateOptions& o, const std::wstring&, const std::wstring& value) {
    o.unitId = value;
    return {};
}

std::wstring ApplyLedger(RateOptions& o, const std::wstring&, const std::wstring& value) {
    o.ledgerPath = value;
    return {};
}

constexpr Row kSwitches[] = {
    {L"rate", SwitchValue::kPath, L"a path", ApplyRate},
    {L"load", SwitchValue::kPath, L"a path", ApplyLoad},
    {L"buttons", SwitchValue::kText, L"2, 3 or 5", ApplyButtons},
    {L"nowheel", SwitchValue::kNone, L"", ApplyNoWheel},
    {L"expect-rate", SwitchValue::kText, L"125, 250, 500, 1000, 2000, 4000 or 8000", ApplyExpectRate},
    {L"unit", SwitchValue::kText, L"an ID", ApplyUnit},
    {L"ledger", SwitchValue::kPath, L"a path", ApplyLedger},
};

}  // namespace

RateOptions ParseRateOptions(const std::vector<std::wstring>& args, unit_verdict::FullPathFunction fullPath) {
    RateOptions options;
    const unit_verdict::CommandLineErrors errors = unit_verdict::ParseSwitches(args, kSwitches, options, fullPath);
    options.error = errors.text;
    options.valueMissing = errors.valueMissing;
    return options;
}

}  // namespace mouse_tester
