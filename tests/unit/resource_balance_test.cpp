// Long runs through the cores with hosts that tally resources: every window
// context, paint context, memory context and selection the cores take is given
// back, and at most one picture sheet is loaded at a time. (On Windows this
// would be GetGuiResources; under Wine that is a stub, so it is counted here.)
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "key_table.h"
#include "keyboard_tester.h"
#include "recording_keyboard_host.h"

namespace {

using keyboard_tester::KeyboardTester;
using keyboard_tester::fakes::RecordingKeyboardHost;

TEST(ResourceBalance, HundredThousandKeyEventsGiveBackEveryContext) {
    RecordingKeyboardHost host;
    host.recordCalls = false;
    host.pictureLoaded = true;  // the window's US picture
    host.applySyntheticLockPresses = true;
    KeyboardTester tester(host);
    host.Bind(&tester.fields());
    tester.Initialize(1);

    std::mt19937 rng(20101);
    int picturesLoadedAtOnce = 0;
    int delivered = 0;
    for (int n = 0; delivered < 100000; ++n) {
        // Mostly key events of keys in the table, the layout keys included;
        // now and then a repaint, a timer, a layout choice, a stop and a start.
        const keymap::KeyRecord& r = keymap::InitialKeyRecord(static_cast<int>(rng() % keymap::kKeyCount));
        const uint32_t vk = r.vk == 143 ? 13 : r.vk;
        const uint32_t flags = r.vk == 143 ? 1 : 0;
        const uintptr_t kind = (n & 1) ? 257 : 256;
        if (host.HookInstalled()) {
            tester.OnKeyboardHook(0, kind, vk, r.scan, flags | ((n & 1) ? 0x80 : 0));
            ++delivered;
        }
        switch (rng() % 1000) {
        case 0: tester.OnPaint(); break;
        case 1: tester.OnTimer(1 + static_cast<int>(rng() % 2)); break;
        case 2:
            host.controls.comboSelection = static_cast<int>(rng() % 4);
            tester.ApplySelectedLayout();
            break;
        case 3: tester.StopTest(); break;
        case 4: tester.StartTest(); break;
        default: break;
        }
        if (!host.HookInstalled() && rng() % 50 == 0) tester.StartTest();
        picturesLoadedAtOnce = std::max(picturesLoadedAtOnce, host.pictureLoaded ? 1 : 0);
    }
    tester.OnDestroy();

    const auto& t = host.tally();
    EXPECT_TRUE(host.FramesBalanced()) << host.FrameReport();
    EXPECT_TRUE(host.frameViolations().empty());
    EXPECT_GE(t.windowDCsAcquired, delivered);  // at least one frame per key event
    EXPECT_EQ(t.windowDCsAcquired, t.windowDCsReleased);
    EXPECT_EQ(t.paintsBegun, t.paintsEnded);
    EXPECT_EQ(t.memoryDCsCreated, t.memoryDCsDeleted);
    EXPECT_EQ(t.selections, t.restores);
    EXPECT_EQ(t.framesCompleted, t.windowDCsAcquired + t.paintsBegun);
    EXPECT_LE(picturesLoadedAtOnce, 1);
}

}  // namespace
