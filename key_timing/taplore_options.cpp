#include "taplore_options.h"

namespace keyboard_tester {

namespace {

using unit_verdict::IsWord;
using unit_verdict::SwitchValue;
using Row = unit_verdict::SwitchRow<TaploreOptions>;

std::wstring ApplyKeys(TaploreOptions& o, const std::wstring&, const std::wstring& value) {
    o.keys.given = true;
    o.keys.path.clear();
    if (IsWord(value, L"full")) {
        o.keys.kind = KeyProfileKind::kFull;
    } else if (IsWord(value, L"media")) {
        o.keys.kind = KeyProfileKind::kMedia;
    } else if (IsWord(value, L"tkl")) {
        o.keys.kind = KeyProfileKind::kTenkeyless;
    } else {
        o.keys.kind = KeyProfileKind::kCustom;
        o.keys.path = value;
    }
    return {};
}

constexpr Row kSwitches[] = {
    {L"keys", SwitchValue::kText, L"full, media, tkl or a profile file", nullptr, ApplyKeys},
    {L"unit", SwitchValue::kText, L"an ID", &TaploreOptions::unitId},
    {L"ledger", SwitchValue::kPath, L"a path", &TaploreOptions::ledgerPath},
    {L"report", SwitchValue::kPath, L"a path", &TaploreOptions::reportPath},
};

}  // namespace

TaploreOptions ParseTaploreOptions(const std::vector<std::wstring>& args, unit_verdict::FullPathFunction fullPath) {
    TaploreOptions options;
    options.errors = unit_verdict::ParseSwitches(args, kSwitches, options, fullPath);
    return options;
}

}  // namespace keyboard_tester
