// Taplore's command line through the one parser: `/keys` words or a file,
// `/unit`, and the files of `/ledger` and `/report` made full, with the
// station script's empty ID.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard_layout.h"
#include "taplore_options.h"

namespace keyboard_tester {
namespace {

std::wstring FromStation(const std::wstring& path) { return L"C:\\qa\\" + path; }

TEST(TaploreOptions, EachSwitchAndTheEmptyId) {
    const struct {
        std::vector<std::wstring> args;
        KeyProfileKind kind;
        const wchar_t* profileFile;
        const wchar_t* unit;
        const wchar_t* ledger;
        const wchar_t* report;
        const wchar_t* error;
    } cases[] = {
        {{}, KeyProfileKind::kFull, L"", L"", L"", L"", L""},
        {{L"-KEYS", L"Media", L"/unit", L"SN 42"}, KeyProfileKind::kMedia, L"", L"SN 42", L"", L"", L""},
        {{L"/report", L"r.txt", L"/keys", L"TKL"}, KeyProfileKind::kTenkeyless, L"", L"", L"", L"C:\\qa\\r.txt", L""},
        {{L"/keys", L"C:\\profiles\\k60.txt"}, KeyProfileKind::kCustom, L"C:\\profiles\\k60.txt", L"", L"", L"", L""},
        {{L"/keys", L".\\full"}, KeyProfileKind::kCustom, L".\\full", L"", L"", L"", L""},
        {{L"/keys"}, KeyProfileKind::kFull, L"", L"", L"", L"", L"/keys needs full, media, tkl or a profile file."},
        // `Taplore.exe /keys tkl /unit %1 /ledger ... /report C:\qa\%1.txt` with %1 empty.
        {{L"/keys", L"tkl", L"/unit", L"/ledger", L"k.csv", L"/report", L".txt"}, KeyProfileKind::kTenkeyless, L"",
         L"", L"C:\\qa\\k.csv", L"C:\\qa\\.txt", L"/unit needs an ID."},
        {{L"/report"}, KeyProfileKind::kFull, L"", L"", L"", L"", L"/report needs a path."},
    };
    for (const auto& c : cases) {
        const TaploreOptions o = ParseTaploreOptions(c.args, FromStation);
        const std::size_t n = c.args.size();
        EXPECT_EQ(o.keys.kind, c.kind) << n;
        EXPECT_EQ(o.keys.path, c.profileFile) << n;
        EXPECT_EQ(o.unitId, c.unit) << n;
        EXPECT_EQ(o.ledgerPath, c.ledger) << n;
        EXPECT_EQ(o.reportPath, c.report) << n;
        EXPECT_EQ(o.errors.text, c.error) << n;
        EXPECT_EQ(o.errors.valueMissing, *c.error != L'\0') << n;
    }
}

// `/layout` sets the unit's layout; a missing value is an error of the
// command line, a word it does not know is told and leaves the layout
// following the picture.
TEST(TaploreOptions, TheUnitsLayout) {
    const struct {
        std::vector<std::wstring> args;
        int32_t layout;
        const wchar_t* error;
        bool valueMissing;
    } cases[] = {
        {{}, kLayoutFollowKeys, L"", false},
        {{L"/layout", L"uk"}, keymap::kLayoutUk, L"", false},
        {{L"-LAYOUT", L"Jp"}, keymap::kLayoutJp, L"", false},
        {{L"/keys", L"tkl", L"/layout", L"KR", L"/unit", L"7"}, keymap::kLayoutKr, L"", false},
        {{L"/layout", L"us"}, keymap::kLayoutUs, L"", false},
        {{L"/layout", L"BR"}, keymap::kLayoutBr, L"", false},
        {{L"/layout"}, kLayoutFollowKeys, L"/layout needs us, uk, kr, jp or br.", true},
        {{L"/layout", L"/unit", L"7"}, kLayoutFollowKeys, L"/layout needs us, uk, kr, jp or br.", true},
        {{L"/layout", L"fr"}, kLayoutFollowKeys,
         L"/layout needs us, uk, kr, jp or br, not \"fr\". The layout follows the keys.", false},
    };
    for (const auto& c : cases) {
        const TaploreOptions o = ParseTaploreOptions(c.args);
        const std::size_t n = c.args.size();
        EXPECT_EQ(o.layout, c.layout) << n;
        EXPECT_EQ(o.errors.text, c.error) << n;
        EXPECT_EQ(o.errors.valueMissing, c.valueMissing) << n;
    }
}

// `/expect-rate` takes one of the seven polling rates; another value is told
// and expects none.
TEST(TaploreOptions, TheExpectedReportRate) {
    const struct {
        std::vector<std::wstring> args;
        int32_t hz;
        const wchar_t* error;
        bool valueMissing;
    } cases[] = {
        {{}, 0, L"", false},
        {{L"/expect-rate", L"1000"}, 1000, L"", false},
        {{L"/keys", L"tkl", L"-EXPECT-RATE", L"8000"}, 8000, L"", false},
        {{L"/expect-rate", L"900"}, 0,
         L"/expect-rate takes 125, 250, 500, 1000, 2000, 4000 or 8000, not \"900\". No rate is expected.", false},
        {{L"/expect-rate"}, 0, L"/expect-rate needs 125, 250, 500, 1000, 2000, 4000 or 8000.", true},
    };
    for (const auto& c : cases) {
        const TaploreOptions o = ParseTaploreOptions(c.args);
        const std::size_t n = c.args.size();
        EXPECT_EQ(o.expectRateHz, c.hz) << n;
        EXPECT_EQ(o.errors.text, c.error) << n;
        EXPECT_EQ(o.errors.valueMissing, c.valueMissing) << n;
    }
}

// `/load-timing`: the timing log opened at start, made full like the other files.
TEST(TaploreOptions, TheTimingLog) {
    const struct {
        std::vector<std::wstring> args;
        const wchar_t* path;
        const wchar_t* error;
    } cases[] = {
        {{}, L"", L""},
        {{L"/load-timing", L"log.csv", L"/report", L"r.txt"}, L"C:\\qa\\log.csv", L""},
        {{L"/load-timing"}, L"", L"/load-timing needs a path."},
    };
    for (const auto& c : cases) {
        const TaploreOptions o = ParseTaploreOptions(c.args, FromStation);
        EXPECT_EQ(o.timingLogPath, c.path) << c.args.size();
        EXPECT_EQ(o.errors.text, c.error) << c.args.size();
    }
}

}  // namespace
}  // namespace keyboard_tester
