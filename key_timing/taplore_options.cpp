/*
 * Turns the arguments into a TaploreOptions by way of one table, kSwitches. A row sends its
 * switch's value either straight to a string member or through an Apply function, which makes a
 * profile kind, a layout index or a rate of it. An Apply function returns an empty string when it
 * takes the value; otherwise it returns a message and leaves its option at the default.
 */
#include "taplore_options.h"

#include "key_rate.h"
#include "keyboard_layout.h"

namespace keyboard_tester {

namespace {

using unit_verdict::IsWord;
using unit_verdict::SwitchValue;
using Row = unit_verdict::SwitchRow<TaploreOptions>;

std::wstring ApplyKeys(TaploreOptions& o, const std::wstring&, const std::wstring& value) {
    // The path is cleared first, so a word applied after a file, as in `/keys a.txt` then `/keys
    // tkl`, leaves no old path behind.
    o.keys.given = true;
    o.keys.path.clear();
    if (IsWord(value, L"full")) {
        o.keys.kind = KeyProfileKind::kFull;
    } else if (IsWord(value, L"media")) {
        o.keys.kind = KeyProfileKind::kMedia;
    } else if (IsWord(value, L"tkl")) {
        o.keys.kind = KeyProfileKind::kTenkeyless;
    } else {
        // Any other text is taken as a path without looking at the file, so a misspelt word is no
        // error here.
        o.keys.kind = KeyProfileKind::kCustom;
        o.keys.path = value;
    }
    return {};
}

// `/layout`'s values, by layout.
constexpr const wchar_t* kLayoutWords[keymap::kJudgedLayoutCount] = {L"us", L"uk", L"kr", L"jp", L"br"};

std::wstring ApplyLayout(TaploreOptions& o, const std::wstring& switchText, const std::wstring& value) {
    // The matching word's index is the layout's number ("kr" gives 2), so kLayoutWords must keep
    // that order.
    for (int32_t L = 0; L < keymap::kJudgedLayoutCount; ++L) {
        if (IsWord(value, kLayoutWords[L])) {
            o.layout = L;
            return {};
        }
    }
    o.layout = kLayoutFollowKeys;
    return switchText + L" needs us, uk, kr, jp or br, not \"" + value + L"\". The layout follows the keys.";
}

std::wstring ApplyExpectRate(TaploreOptions& o, const std::wstring& switchText, const std::wstring& value) {
    // Zero means both a refused value and no expected rate, so a refusal needs no reset.
    o.expectRateHz = KeyRateOptionValue(value);
    if (o.expectRateHz != 0) return {};
    return switchText + L" takes 125, 250, 500, 1000, 2000, 4000 or 8000, not \"" + value +
           L"\". No rate is expected.";
}

constexpr Row kSwitches[] = {
    {L"keys", SwitchValue::kText, L"full, media, tkl or a profile file", nullptr, ApplyKeys},
    {L"layout", SwitchValue::kText, L"us, uk, kr, jp or br", nullptr, ApplyLayout},
    {L"unit", SwitchValue::kText, L"an ID", &TaploreOptions::unitId},
    {L"ledger", SwitchValue::kPath, L"a path", &TaploreOptions::ledgerPath},
    {L"report", SwitchValue::kPath, L"a path", &TaploreOptions::reportPath},
    {L"expect-rate", SwitchValue::kText, L"125, 250, 500, 1000, 2000, 4000 or 8000", nullptr, ApplyExpectRate},
    {L"load-timing", SwitchValue::kPath, L"a path", &TaploreOptions::timingLogPath},
};

}  // namespace

TaploreOptions ParseTaploreOptions(const std::vector<std::wstring>& args, unit_verdict::FullPathFunction fullPath) {
    TaploreOptions options;
    options.errors = unit_verdict::ParseSwitches(args, kSwitches, options, fullPath);
    return options;
}

}  // namespace keyboard_tester
