// Random sequences of hook calls, option changes, layout choices, starts,
// stops, repaints and timer ticks into the keyboard tester core, against the
// recording host of the unit tests, whose controls and data exchange stand in
// for the window's. After every step:
//  - the drawing frames are balanced and nothing was blitted out of order or
//    from outside the picture sheet;
//  - the verdict follows the rules (chain for nCode != 0 and for other message
//    kinds; lock keys pass; Alt key-ups pass; everything else is swallowed);
//  - the key index found is at most 135, matches the record searched for, and
//    the key's tested flag is set after its event;
//  - while a test runs, testedCount equals the number of set tested flags;
//    after a stop no flag is set;
//  - every record's rectangle equals the geometry of layoutIndex (the initial
//    table with the layout-dependent records of that layout, which includes the
//    keys the US picture hides).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "key_dispatch.h"
#include "key_table.h"
#include "keyboard_layout.h"
#include "keyboard_tester.h"
#include "recording_keyboard_host.h"
#include "sheet_geometry.h"

using keyboard_tester::fakes::HostOp;
using keyboard_tester::fakes::RecordingKeyboardHost;
using keyboard_tester::KeyboardTester;
using keyboard_tester::Verdict;

namespace {

[[noreturn]] void Violation(const char* what, int step) {
    std::fprintf(stderr, "invariant broken at step %d: %s\n", step, what);
    std::abort();
}

// An independent statement of the search, from the key table.
uint32_t Normalize(uint32_t vk, uint32_t flags) {
    if (flags & 1) {
        if (vk == 13) return 143;
        if (vk == 19) return 144;
        return vk;
    }
    switch (vk) {
    case 12: return 101;
    case 33: return 105;
    case 34: return 99;
    case 35: return 97;
    case 36: return 103;
    case 37: return 100;
    case 38: return 104;
    case 39: return 102;
    case 40: return 98;
    case 45: return 96;
    case 46: return 110;
    default: return vk;
    }
}

int Find(uint32_t vk, uint32_t scan) {
    // Only keys: records 131 to 134 are lamp cells and Enter's second rectangle.
    for (int i = 0; i <= keymap::kKeyLastKey; ++i) {
        const keymap::KeyRecord& r = keymap::KeyTable[i];
        if (r.vk == vk && (r.scan == scan || r.altScan == scan)) return i;
    }
    return keymap::kKeyNotFound;
}

Verdict ExpectedVerdict(int32_t nCode, uintptr_t wParam, uint32_t vk) {
    if (nCode != 0) return Verdict::Chain;
    const bool down = wParam == 256 || wParam == 260;
    const bool up = wParam == 257 || wParam == 261;
    if (!down && !up) return Verdict::Chain;
    if (vk == 144 || vk == 20 || vk == 145) return Verdict::Pass;
    if (up && (vk == 164 || vk == 165)) return Verdict::Pass;
    return Verdict::Swallow;
}

void CheckGeometry(int32_t layout, int step) {
    for (int i = 0; i < keymap::kKeyCount; ++i) {
        const keymap::KeyRecord& initial = keymap::InitialKeyRecord(i);
        keymap::KeyRect want{initial.left, initial.top, initial.width, initial.height};
        for (const keymap::LayoutDependentKey& key : keymap::kLayoutDependentKeys) {
            if (key.keyIndex == i) want = key.rect[layout];
        }
        const keymap::KeyRecord& r = keymap::KeyTable[i];
        if (r.left != want.left || r.top != want.top || r.width != want.width || r.height != want.height)
            Violation("a rectangle differs from the layout's geometry", step);
        if (r.vk != initial.vk || r.scan != initial.scan || r.altScan != initial.altScan)
            Violation("a record's codes changed", step);
    }
}

int TestedFlags() {
    int n = 0;
    for (int i = 0; i < keymap::kKeyCount; ++i) {
        if (keymap::KeyTable[i].tested > 1) std::abort();
        n += keymap::KeyTable[i].tested;
    }
    return n;
}

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word() { return Byte() | (Byte() << 8); }
    bool More() const { return at < size; }
};

// The codes a fuzzed event picks from: every record's codes (so most events
// find a key), plus anything at all.
void PickCodes(Input& in, uint32_t& vk, uint32_t& scan) {
    const uint8_t how = in.Byte();
    if (how < 200) {
        const keymap::KeyRecord& r = keymap::InitialKeyRecord(how % keymap::kKeyCount);
        vk = r.vk;
        scan = (how & 1) ? r.altScan : r.scan;
        // Undo the normalisation so that the event finds this record.
        if (vk == 143) vk = 13;
    } else {
        vk = in.Byte();
        scan = in.Word();
        if (how == 255) {
            vk |= in.Word() << 16;  // 32-bit values beyond the 16-bit fields
            scan |= in.Word() << 16;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // KEYBOARD_FUZZ_TRACE=1 prints the steps of an input to stderr.
    static const bool trace = std::getenv("KEYBOARD_FUZZ_TRACE") != nullptr;
    Input in{data, size};
    RecordingKeyboardHost host;
    host.pictureLoaded = true;  // the window loads the US picture before the core starts
    host.applySyntheticLockPresses = true;
    host.SetToggled(144, in.Byte() & 1);
    host.SetToggled(20, in.Byte() & 1);
    host.SetToggled(145, in.Byte() & 1);
    host.installHookSucceeds = (in.Byte() % 8) != 0;

    KeyboardTester tester(host);
    keyboard_tester::FakeShiftFilter fakeShifts;  // the oracle's own, fed the same events
    host.Bind(&tester.fields());
    tester.Initialize(in.Word());
    int step = 0;
    auto check = [&] {
        if (!host.frameViolations().empty()) Violation(host.frameViolations().front().c_str(), step);
        if (!host.FramesBalanced()) Violation("a drawing frame left open", step);
        for (const auto& call : host.calls()) {
            if (call.op != HostOp::BlitFromSheet) continue;
            const int sourceTop = call.b + static_cast<int>(call.band);
            if (call.a < 0 || call.b < 0 || call.c < 0 || call.d < 0 || call.a + call.c > keymap::kSheetWidth ||
                sourceTop + call.d > keymap::kSheetHeight)
                Violation("a copy from outside the picture sheet", step);
        }
        host.ClearCalls();
        const auto& f = tester.fields();
        if (f.layoutIndex < 0 || f.layoutIndex > 3) Violation("layoutIndex out of range", step);
        CheckGeometry(f.layoutIndex, step);
        // The key beyond the table (the ABNT2 keypad's second period) has no record.
        const int flags = TestedFlags() + (tester.beyondTableTested() ? 1 : 0);
        if (f.testRunning && tester.testedCount() != flags)
            Violation("testedCount differs from the tested flags", step);
        if (!f.testRunning && flags != 0) Violation("tested flags set while no test runs", step);
        if (tester.testedCount() < 0 || tester.testedCount() > keymap::kKeyCount)
            Violation("testedCount out of range", step);
    };
    check();

    while (in.More() && step < 4000) {
        ++step;
        const uint8_t op = in.Byte();
        if (trace && op >= 160) std::fprintf(stderr, "step %d: op %d\n", step, op);
        if (op < 160) {
            // A hook call; the system makes one only while the hook is installed.
            if (!host.HookInstalled()) continue;
            int32_t nCode = 0;
            if ((op & 0x0F) == 0x0F) nCode = static_cast<int8_t>(in.Byte());
            static constexpr uintptr_t kKinds[] = {256, 257, 260, 261, 256, 257, 0, 512};
            uintptr_t wParam = kKinds[in.Byte() % 8];
            uint32_t vk = 0, scan = 0;
            PickCodes(in, vk, scan);
            uint32_t flags = in.Byte();
            if (op & 0x10) flags &= 0x01;  // mostly plain events
            const std::string statusBefore = host.controls.statusEdit;
            const int32_t layoutBefore = tester.fields().layoutIndex;
            const int32_t countBefore = tester.testedCount();
            const bool wasCtrl = tester.fields().ctrlDown, wasSpace = tester.fields().spaceDown;
            const bool wasArmed = tester.fields().restartArmed;
            const uint32_t normalized = Normalize(vk, flags);
            // Index as found before the event; a layout switch changes only rectangles.
            const int i = Find(normalized, scan);
            const int found = keyboard_tester::FindKeyIndex(keyboard_tester::NormalizeKeyCode(vk, flags), scan);
            if (found < 0 || found > keymap::kKeyNotFound) Violation("key index beyond 135", step);
            if (found != i) Violation("FindKeyIndex differs from the table search", step);
            // The tester finds a key by its position first (scan code and the
            // extended flag), by its codes where the position is missing or shared.
            // A shift the keyboard made up (extended scan 0x2A or 0x36) is no key.
            const keyboard_tester::MessageKind kind = keyboard_tester::ClassifyMessage(wParam);
            const bool fakeShift = nCode == 0 && fakeShifts.IsFake(kind, {vk, scan, flags});
            const int key = fakeShift ? keymap::kKeyNotFound : keyboard_tester::FindKey(vk, scan, flags);
            if (key < 0 || (key > keymap::kKeyNotFound && !keymap::IsBeyondTable(key)))
                Violation("key found beyond 135", step);
            if (i < keymap::kKeyNotFound &&
                (keymap::KeyTable[i].vk != normalized ||
                 (keymap::KeyTable[i].scan != scan && keymap::KeyTable[i].altScan != scan)))
                Violation("the record found does not match the event", step);

            if (trace)
                std::fprintf(stderr, "step %d: hook nCode %d wParam %u vk %#x scan %#x flags %#x -> index %d "
                             "(layout %d, running %d, count %d, ctrl %d space %d armed %d)\n", step, nCode,
                             static_cast<unsigned>(wParam), vk, scan, flags, i, tester.fields().layoutIndex,
                             tester.fields().testRunning, tester.testedCount(), wasCtrl, wasSpace,
                             tester.fields().restartArmed);
            const Verdict v = tester.OnKeyboardHook(nCode, wParam, vk, scan, flags);
            if (v != ExpectedVerdict(nCode, wParam, vk)) Violation("verdict breaks the rules", step);
            if (nCode != 0) {
                if (host.controls.statusEdit != statusBefore) Violation("status line written for nCode != 0", step);
                check();
                continue;
            }
            char want[64];
            std::snprintf(want, sizeof want, "VK: 0x%.02X  SC: 0x%.02X  Flags: 0x%.02X", vk, scan, flags);
            // Also after a layout switch, whose exchange to the controls
            // writes the bound text into the status line.
            const bool switched = host.CountOf(HostOp::ExchangeToControls) > 0;
            if (host.controls.statusEdit != want) Violation("status line does not show the event", step);
            if (!switched && tester.fields().layoutIndex != layoutBefore)
                Violation("layout changed without a switch", step);
            const bool keyEvent = v != Verdict::Chain;
            const bool release = wParam == 257 || wParam == 261;
            // The release of left Ctrl or Space restarts the test (clearing
            // every flag) whenever the gesture is armed, even long after it
            // was armed while the restart option was off.
            const bool restartKey = release && (key == keymap::kKeyLeftCtrl || key == keymap::kKeySpace) &&
                                    wasArmed;
            if (keyEvent && key < keymap::kKeyNotFound && !restartKey && keymap::KeyTable[key].tested != 1)
                Violation("the key's tested flag is clear after its event", step);
            if (keyEvent && key == keymap::kKeyNotFound && tester.testedCount() != countBefore)
                Violation("an unknown key changed the count", step);
        } else if (op < 175) {
            tester.StartTest();
        } else if (op < 185) {
            tester.StopTest();
        } else if (op < 200) {
            host.controls.comboSelection = in.Byte() % 4;  // the user picks a layout
            tester.ApplySelectedLayout();
        } else if (op < 215) {
            const uint8_t which = in.Byte();  // the user clicks an option box
            auto& c = host.controls;
            if (which % 3 == 0) c.soundCheck = !c.soundCheck;
            if (which % 3 == 1) c.autoLayoutCheck = !c.autoLayoutCheck;
            if (which % 3 == 2) c.ctrlSpaceCheck = !c.ctrlSpaceCheck;
            host.ExchangeFromControls();
        } else if (op < 225) {
            tester.OnPaint();
        } else if (op < 235) {
            tester.OnTimer(1 + in.Byte() % 3);
        } else if (op < 245) {
            static constexpr int kLocks[3] = {144, 20, 145};  // toggled elsewhere
            const int vk = kLocks[in.Byte() % 3];
            host.SetToggled(vk, !host.Toggled(vk));
        } else {
            host.installHookSucceeds = !host.installHookSucceeds;
        }
        check();
    }
    tester.OnDestroy();
    check();
    return 0;
}
