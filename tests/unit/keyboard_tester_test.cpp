// The keyboard tester core against a recording host: window initialisation,
// test start and stop, the hook's handling of key events, the key display and
// count, the restart gesture, the KR keys' timers, the paint handler, the
// lock-key snapshot and the guards. Every test ends by checking that each
// drawing step was one balanced frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "key_profile.h"
#include "key_table.h"
#include "key_timing.h"
#include "keyboard_layout.h"
#include "keyboard_tester.h"
#include "recording_keyboard_host.h"
#include "sheet_geometry.h"

namespace keyboard_tester {
namespace {

using fakes::Blit;
using fakes::Frame;
using fakes::HostCall;
using fakes::HostOp;
using fakes::RecordingKeyboardHost;
using keymap::KeyTable;

// The codes a key reports (as Wine and Windows report them on a US layout).
struct Key {
    // Flags are kept without the release bit. Up adds 0x80 itself, so one constant serves for both
    // the press and the release of a key.
    uint32_t vk, scan, flags;
};
constexpr Key kA{0x41, 0x1E, 0x00};
constexpr Key kB{0x42, 0x30, 0x00};
constexpr Key kLCtrl{0xA2, 0x1D, 0x00};
// Both Ctrl keys send scan code 0x1D; the virtual key and the extended bit 0x01 tell them apart.
constexpr Key kRCtrl{0xA3, 0x1D, 0x01};
constexpr Key kSpace{0x20, 0x39, 0x00};
constexpr Key kEnter{0x0D, 0x1C, 0x00};
// Same virtual key and scan code as kEnter. The extended bit alone leads to record 100 instead of
// record 53, so it must not be dropped on the way to the key lookup.
constexpr Key kKeypadEnter{0x0D, 0x1C, 0x01};
constexpr Key kCaps{0x14, 0x3A, 0x00};
constexpr Key kNumLock{0x90, 0x45, 0x01};
constexpr Key kScrollLock{0x91, 0x46, 0x00};
constexpr Key kLAlt{0xA4, 0x38, 0x00};
// Pause's virtual key combined with the scan code and extended bit of kNumLock, to check that the
// drawn record and the verdict may follow different codes.
constexpr Key kExtendedPause{0x13, 0x45, 0x01};
constexpr Key kHanja{0xE9, 0x71, 0x00};
constexpr Key kHanYeong{0xFF, 0x72, 0x00};
constexpr Key kIso{0xE2, 0x56, 0x00};
constexpr Key kF13{0x7C, 0x64, 0x00};  // in no record

// The same virtual keys as in kNumLock (0x90), kCaps (0x14) and kScrollLock (0x91), in decimal.
// The host's toggle states are set and read by these.
constexpr int kVkNum = 144, kVkCaps = 20, kVkScroll = 145;
// This copy covers all keys and lamps, so tested keys and lit lamps have to be drawn after it in
// the same frame or they would be wiped out.
constexpr Blit kWholePicture{0, 0, 850, 350, Band::Idle};

// Lamp 0 is Num Lock, 1 is Caps Lock and 2 is Scroll Lock. A lit lamp is cut from the Pressed band
// of the sheet, a dark one from the Idle band.
Blit LampBlit(int lamp, bool on) {
    const keymap::LampCell& c = keymap::kLampCells[lamp];
    return {c.left, c.top, c.width, c.height, on ? Band::Pressed : Band::Idle};
}

// Operation sequences for the expected orders.
const std::vector<HostOp> kOpenFrame = {HostOp::AcquireWindowDC, HostOp::CreateMemoryDC,
                                        HostOp::SelectPicture};
// The exact reverse of kOpenFrame. GDI wants the old bitmap selected back before the memory DC is
// deleted, and a DC from GetDC has to be released.
const std::vector<HostOp> kCloseFrame = {HostOp::RestoreSelection, HostOp::DeleteMemoryDC,
                                         HostOp::ReleaseWindowDC};
// One reading for each lock key. The names alone don't show which key was asked for;
// RefreshDrawsOnlyTheLampsThatChanged checks that the order is Num, Caps, Scroll.
const std::vector<HostOp> kReadLocks = {HostOp::IsToggled, HostOp::IsToggled, HostOp::IsToggled};
std::vector<HostOp> Blits(int n) {
    return std::vector<HostOp>(static_cast<std::size_t>(n), HostOp::BlitFromSheet);
}
// Joins the parts into one flat list, so an expected order can be put together from whole frames,
// lock readings and single operations.
std::vector<HostOp> Seq(std::initializer_list<std::vector<HostOp>> parts) {
    std::vector<HostOp> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Turns a list into one line of text, so a failed comparison prints operation names in order
// instead of bare enum values.
std::string Names(const std::vector<HostOp>& ops) {
    std::string s;
    for (HostOp op : ops) s += std::string(fakes::HostOpName(op)) + " ";
    return s;
}
#define EXPECT_OPS(actual, expected) EXPECT_EQ(Names(actual), Names(expected))

// One synthetic key event as the host recorded it. A full press of a key is two of these, the
// first with keyUp false and the second with keyUp true.
struct KeyEventCall {
    int vk;
    bool extended, keyUp;
    // The defaulted comparison covers all three members and lets EXPECT_EQ compare whole vectors,
    // so the order of the events is checked too.
    bool operator==(const KeyEventCall&) const = default;
};

class KeyboardTesterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // KeyTable is a global that outlives the fixture. Without this, tested flags and the
        // geometry of the last layout would leak from one test into the next.
        std::memset(KeyTable, 0, sizeof KeyTable);  // as at process start
        // The host's exchanges with the controls take no arguments and work on the fields bound
        // here. Bind has to come before Initialize, which already makes such an exchange.
        host.Bind(&tester.fields());
        // The US picture, loaded by the window before the core's part begins.
        host.pictureLoaded = true;
        // 1000 is the US picture's id, the first entry of the sheets list in
        // ComboSelectionLoadsThePictureAndGeometry.
        host.loadedPictureId = 1000;
    }
    // Runs after each test of this fixture and of those derived from it. Plain TESTs and cases
    // that build a host of their own have to make this check themselves.
    void TearDown() override { EXPECT_TRUE(host.FramesBalanced()) << host.FrameReport(); }

    // Clearing the calls lets a test compare its operations from the first one after start-up. The
    // host's state stays: count text, running timers and lock states survive ClearCalls.
    void Init() {
        tester.Initialize(0);
        host.ClearCalls();
    }
    // 256 is WM_KEYDOWN and 257 in Up is WM_KEYUP. The leading 0 is the hook code HC_ACTION, which
    // marks a real key event.
    Verdict Down(Key k) { return tester.OnKeyboardHook(0, 256, k.vk, k.scan, k.flags); }
    // Bit 0x80 is the low-level hook's mark for a release. It shows up in the status line, as in
    // "Flags: 0x80".
    Verdict Up(Key k) { return tester.OnKeyboardHook(0, 257, k.vk, k.scan, k.flags | 0x80); }
    void Tap(Key k) {
        Down(k);
        Up(k);
    }
    // A lock key pressed once: the system toggles the state, the hook sees both events.
    void PressLock(Key k, int vk) {
        // The flip has to come before the tap. The hook reads the lock states while handling the
        // press, and with the order reversed the lamp fields would still hold the old state
        // afterwards.
        host.SetToggled(vk, !host.Toggled(vk));
        Tap(k);
    }
    // Reads the geometry in force at the time of the call. When a layout switch lies between the
    // drawing and the check, the expected rectangle has to be written out in numbers, as
    // KrKeySwitches does.
    static Blit Rect(int i, Band band) {
        const keymap::KeyRecord& r = KeyTable[i];
        return {r.left, r.top, r.width, r.height, band};
    }
    // The virtual key is taken from the call's first number, and the call's general flag holds the
    // extended bit.
    std::vector<KeyEventCall> KeyEvents() const {
        std::vector<KeyEventCall> out;
        for (const HostCall& c : host.CallsOf(HostOp::SendKeyEvent)) out.push_back({c.a, c.flag, c.keyUp});
        return out;
    }
    // Keeps each text in order, not just the last one. The gesture test takes a final "0" here as
    // the sign of a restart.
    std::vector<std::string> CountTexts() const {
        std::vector<std::string> out;
        for (const HostCall& c : host.CallsOf(HostOp::SetCountText)) out.push_back(c.text);
        return out;
    }
    // Counts the set flags in the table independently of the tester's own counter, so the two can
    // be checked against each other. Enter adds one although it is drawn as two rectangles.
    int TestedFlags() const {
        int n = 0;
        for (const keymap::KeyRecord& r : KeyTable) n += r.tested;
        return n;
    }
    KeyboardTestFields& f() { return tester.fields(); }

    // Declared before the tester because the tester is built with a reference to it. Members are
    // destroyed in reverse, so the host also outlives the tester.
    RecordingKeyboardHost host;
    KeyboardTester tester{host};
};

// --- the recording host's frame check, which every test below relies on

TEST(RecordingKeyboardHostFrames, CatchesUnbalancedOrMisorderedFrames) {
    using Op = void (*)(RecordingKeyboardHost&);
    // Lambdas without captures convert to the plain function pointer Op, which lets each case
    // below list its calls as data.
    const Op acquire = [](RecordingKeyboardHost& h) { h.AcquireWindowDC(); };
    const Op release = [](RecordingKeyboardHost& h) { h.ReleaseWindowDC(); };
    const Op begin = [](RecordingKeyboardHost& h) { h.BeginPaint(); };
    const Op end = [](RecordingKeyboardHost& h) { h.EndPaint(); };
    const Op create = [](RecordingKeyboardHost& h) { h.CreateMemoryDC(); };
    const Op destroy = [](RecordingKeyboardHost& h) { h.DeleteMemoryDC(); };
    const Op select = [](RecordingKeyboardHost& h) { h.SelectPicture(); };
    const Op restore = [](RecordingKeyboardHost& h) { h.RestoreSelection(); };
    const Op blit = [](RecordingKeyboardHost& h) { h.BlitFromSheet(0, 0, 1, 1, Band::Idle); };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        bool balanced;
    };
    // A balanced frame is opened by AcquireWindowDC or BeginPaint and closed by its own partner,
    // with the memory DC and the selection undone in between and copies made only while the
    // picture is selected. The nested case fails although each of its calls has a partner.
    const Case cases[] = {
        {"window frame", {acquire, create, select, blit, restore, destroy, release}, true},
        {"paint frame", {begin, create, select, blit, blit, restore, destroy, end}, true},
        {"two frames", {acquire, create, select, restore, destroy, release, begin, create, select, restore, destroy, end}, true},
        {"left open", {acquire, create, select, blit}, false},
        {"copy outside", {blit}, false},
        {"copy after restore", {acquire, create, select, restore, blit, destroy, release}, false},
        {"nested", {acquire, create, select, acquire, create, select, restore, destroy, release, restore, destroy, release}, false},
        {"memory DC kept", {acquire, create, select, restore, release}, false},
        {"EndPaint for GetDC", {acquire, create, select, restore, destroy, end}, false},
        {"ReleaseDC for BeginPaint", {begin, create, select, restore, destroy, release}, false},
        {"selection kept", {acquire, create, select, destroy, release}, false},
    };
    for (const Case& c : cases) {
        // A new host for each case, so a frame left open by one case can't upset the verdict on
        // the next.
        RecordingKeyboardHost host;
        for (Op op : c.ops) op(host);
        EXPECT_EQ(host.FramesBalanced(), c.balanced) << c.name << "\n" << host.FrameReport();
    }
}

// --- window initialisation

TEST_F(KeyboardTesterTest, InitializeRunsItsStepsInOrder) {
    // Called directly instead of through Init, which would clear the calls compared here. The lock
    // states are read in four groups; the lamp refresh after the snapshot opens a frame without a
    // copy, because no lock differs from what was just drawn.
    tester.Initialize(0);
    EXPECT_OPS(host.Ops(),
               Seq({{HostOp::InstallHook},
                    // StartTest: idle picture and lamps in one frame, count 0,
                    // snapshot, lamp refresh, Stop enabled
                    kOpenFrame, Blits(1), kReadLocks, Blits(3), kCloseFrame,
                    {HostOp::SetCountText},
                    kReadLocks,
                    kReadLocks, kOpenFrame, kCloseFrame,
                    {HostOp::EnableStopButton},
                    // exchange to the controls, snapshot, captions
                    {HostOp::ExchangeToControls},
                    kReadLocks,
                    {HostOp::SystemDefaultLcid},
                    std::vector<HostOp>(5, HostOp::SetCaptionFromString)}));
    EXPECT_EQ(host.Frames()[0].blits,
              (std::vector<Blit>{kWholePicture, LampBlit(0, false), LampBlit(1, false), LampBlit(2, false)}));
}

TEST_F(KeyboardTesterTest, InitializeLeavesTheUsTableAndTheWindowReady) {
    // Set beforehand so the check below proves that they are cleared. This belongs to Initialize:
    // the gesture case StartButtonKeepsTheFlags shows that a later StartTest leaves them standing.
    f().restartArmed = f().ctrlDown = f().spaceDown = true;
    tester.Initialize(0);

    // The table is what the US geometry gives: hidden keys keep codes and places.
    keymap::KeyRecord after[keymap::kKeyCount];
    // If Initialize has applied the US geometry, applying it once more changes nothing, so the
    // saved copy and the table stay equal byte for byte.
    std::memcpy(after, KeyTable, sizeof KeyTable);
    keymap::ApplyLayoutGeometry(0);
    EXPECT_EQ(std::memcmp(after, KeyTable, sizeof KeyTable), 0);
    EXPECT_EQ(KeyTable[0].soundId, 175);
    // Keys that the US picture does not show. A width and height of 0 make their copies draw
    // nothing, while the kept virtual key still lets the hook find the record.
    for (int i : {55, 124, 125, 126, 127, 128, 129, 130}) {
        EXPECT_EQ(KeyTable[i].width, 0) << i;
        EXPECT_EQ(KeyTable[i].height, 0) << i;
        EXPECT_EQ(KeyTable[i].vk, keymap::InitialKeyRecord(i).vk) << i;
        EXPECT_EQ(KeyTable[i].left, keymap::InitialKeyRecord(i).left) << i;
    }
    EXPECT_TRUE(f().testRunning);
    EXPECT_FALSE(f().restartArmed || f().ctrlDown || f().spaceDown);
    EXPECT_EQ(f().countColor, 0x009632C8u);
    EXPECT_EQ(f().layoutIndex, 0);
    EXPECT_EQ(host.countText, "0");
    EXPECT_TRUE(host.stopEnabled);
    EXPECT_TRUE(host.hookInstalled);
    EXPECT_EQ(host.controls.comboSelection, 0);
    // With the boxes at 0 or 1, a sum of 3 means that all three options start ticked.
    EXPECT_EQ(host.controls.autoLayoutCheck + host.controls.ctrlSpaceCheck + host.controls.soundCheck, 3);
    EXPECT_EQ(host.controls.statusEdit, "");
    EXPECT_EQ(TestedFlags(), 0);
}

TEST(KeyboardTesterCaptions, FollowTheSystemLocale) {
    struct Case {
        uint32_t lcid;
        int firstString;
    };
    // These are Windows locale ids: US English, then Chinese for Taiwan, the PRC and Hong Kong.
    // Only 1028 shifts the strings by 100, so its first caption is 202 instead of 102. The five
    // captions take consecutive strings although their control ids jump from 1001 to 1007.
    for (const Case& c : {Case{1033, 102}, Case{1028, 202}, Case{2052, 102}, Case{3076, 102}}) {
        RecordingKeyboardHost host;
        KeyboardTester tester{host};
        host.Bind(&tester.fields());
        host.lcid = c.lcid;
        tester.Initialize(0);
        const std::map<int, int> expected = {{1000, c.firstString},     {1001, c.firstString + 1},
                                             {1007, c.firstString + 2}, {1008, c.firstString + 3},
                                             {1009, c.firstString + 4}};
        EXPECT_EQ(host.captions, expected) << c.lcid;
        EXPECT_TRUE(host.FramesBalanced()) << host.FrameReport();
    }
}

TEST_F(KeyboardTesterTest, SnapshotAtInitializeAndLampsOfTheFirstStart) {
    // The states are set before Initialize because the first start takes the snapshot. Scroll Lock
    // stays off so that a mix-up between the lamps would be noticed.
    host.SetToggled(kVkNum, true);
    host.SetToggled(kVkCaps, true);
    tester.Initialize(0);
    // The Saved fields are what Stop puts back; the Shown fields are what the lamps display. They
    // agree right after the first start and part as soon as a lock key is pressed.
    EXPECT_TRUE(f().numLockSaved && f().numLockShown && f().capsLockSaved && f().capsLockShown);
    EXPECT_FALSE(f().scrollLockSaved || f().scrollLockShown);
    EXPECT_EQ(host.Frames()[0].blits,
              (std::vector<Blit>{kWholePicture, LampBlit(0, true), LampBlit(1, true), LampBlit(2, false)}));
}

TEST_F(KeyboardTesterTest, HookFailureIsReportedAndTheTestRunsAnyway) {
    host.installHookSucceeds = false;
    tester.Initialize(0);
    const std::vector<HostOp> ops = host.Ops();
    // Just the first two operations are compared. What follows is the ordinary start, checked by
    // its results below.
    EXPECT_OPS(std::vector<HostOp>(ops.begin(), ops.begin() + 2),
               (std::vector<HostOp>{HostOp::InstallHook, HostOp::ShowHookFailure}));
    EXPECT_TRUE(f().testRunning);
    EXPECT_TRUE(host.stopEnabled);
    EXPECT_EQ(host.countText, "0");
    EXPECT_FALSE(host.hookInstalled);

    host.ClearCalls();
    // The test counts as running here, yet the hook is missing. StartTest therefore has to go by
    // the hook and not by testRunning when it decides whether to install one.
    host.installHookSucceeds = true;
    tester.StartTest();  // the next start tries again
    EXPECT_EQ(host.CountOf(HostOp::InstallHook), 1u);
    EXPECT_EQ(host.CountOf(HostOp::ShowHookFailure), 0u);
    EXPECT_TRUE(host.hookInstalled);
}

// --- StartTest and StopTest

TEST_F(KeyboardTesterTest, RestartClearsAndRedrawsButKeepsSnapshotAndHook) {
    Init();
    Tap(kA);
    PressLock(kCaps, kVkCaps);
    ASSERT_TRUE(f().capsLockShown);
    host.ClearCalls();

    tester.StartTest();
    // A restart of a running test skips the hook, the snapshot and the Stop button. No StopTimer
    // appears either, so the lamp timer started by the Caps Lock press runs on.
    EXPECT_OPS(host.Ops(), Seq({kOpenFrame, Blits(1), kReadLocks, Blits(3), kCloseFrame, {HostOp::SetCountText}}));
    EXPECT_EQ(host.Frames()[0].blits,
              (std::vector<Blit>{kWholePicture, LampBlit(0, false), LampBlit(1, true), LampBlit(2, false)}));
    EXPECT_EQ(host.countText, "0");
    EXPECT_EQ(tester.testedCount(), 0);
    EXPECT_EQ(TestedFlags(), 0);
    // Saved is still off while Shown is on. If the restart had taken a new snapshot, Stop would
    // leave Caps Lock on instead of putting it back.
    EXPECT_FALSE(f().capsLockSaved);  // the snapshot of the first start
    EXPECT_TRUE(f().capsLockShown);
    EXPECT_TRUE(f().testRunning);
}

TEST_F(KeyboardTesterTest, StopRunsItsStepsInOrderAndKeepsTheCount) {
    Init();
    // Nine different keys, with the two Enter keys counting separately. Together with Caps Lock
    // below they make 10.
    const Key keys[] = {kA, kB, kSpace, kEnter, kLAlt, kKeypadEnter, kRCtrl, kIso, {0x31, 0x02, 0}};
    for (const Key& k : keys) Tap(k);
    PressLock(kCaps, kVkCaps);  // the tenth key
    ASSERT_EQ(host.countText, "10");
    // Makes the host flip a lock state when it is sent a synthetic press. Without it the readings
    // after the two key events would still find Caps Lock on, and no lamp would be redrawn.
    host.applySyntheticLockPresses = true;
    host.ClearCalls();

    tester.StopTest();
    // The Caps Lock press left the lamps' timer running; Stop ends it.
    EXPECT_OPS(host.Ops(), Seq({{HostOp::RemoveHook, HostOp::StopTimer},
                                kOpenFrame, Blits(1), kCloseFrame,
                                {HostOp::CatchUpInput}, kReadLocks,
                                {HostOp::SendKeyEvent, HostOp::SendKeyEvent},
                                kReadLocks, kOpenFrame, Blits(1), kCloseFrame,
                                {HostOp::EnableStopButton}}));
    EXPECT_EQ(host.Frames()[0].blits, std::vector<Blit>{kWholePicture});
    // Caps Lock was shown lit and is off once the synthetic press has put it back, so the closing
    // refresh draws this one lamp. The other two did not change.
    EXPECT_EQ(host.Frames()[1].blits, std::vector<Blit>{LampBlit(1, false)});
    EXPECT_EQ(host.countText, "10");
    EXPECT_EQ(tester.testedCount(), 10);
    // Stop clears the flags but leaves the count at 10 for the user to read, so the two disagree
    // until the next start.
    EXPECT_EQ(TestedFlags(), 0);
    EXPECT_FALSE(f().testRunning);
    EXPECT_FALSE(host.stopEnabled);
    EXPECT_FALSE(host.hookInstalled);

    // A repaint now shows the bare idle picture.
    host.ClearCalls();
    // With no test running, OnPaint leaves out the tested keys and the lamps.
    tester.OnPaint();
    ASSERT_EQ(host.Frames().size(), 1u);
    EXPECT_TRUE(host.Frames()[0].paint);
    EXPECT_EQ(host.Frames()[0].blits, std::vector<Blit>{kWholePicture});
}

TEST_F(KeyboardTesterTest, StartAfterStopInstallsTheHookAndTakesANewSnapshot) {
    Init();
    tester.StopTest();
    // Toggled while stopped, so it becomes part of the new snapshot: the next Stop would leave
    // Scroll Lock on.
    host.SetToggled(kVkScroll, true);
    host.ClearCalls();
    tester.StartTest();
    EXPECT_EQ(host.Ops().front(), HostOp::InstallHook);
    EXPECT_TRUE(f().scrollLockSaved && f().scrollLockShown);
    EXPECT_TRUE(f().testRunning);
    EXPECT_TRUE(host.stopEnabled);
}

// --- the hook

TEST_F(KeyboardTesterTest, ReleaseOfAIsShownTestedAndSwallowed) {
    Init();
    EXPECT_EQ(tester.OnKeyboardHook(0, 257, 0x41, 0x1E, 0x80), Verdict::Swallow);
    // A release plays no sound. The count text is set while the frame is still open, between the
    // copy and the closing steps.
    EXPECT_OPS(host.Ops(), Seq({{HostOp::SetStatusText}, kOpenFrame, Blits(1), {HostOp::SetCountText}, kCloseFrame}));
    EXPECT_EQ(host.CallsOf(HostOp::SetStatusText)[0].text, "VK: 0x41  SC: 0x1E  Flags: 0x80");
    EXPECT_EQ(host.Blits(), std::vector<Blit>{Rect(42, Band::Tested)});
    EXPECT_EQ(host.countText, "1");
}

TEST_F(KeyboardTesterTest, CallsThatAreNoKeyEvent) {
    Init();
    host.controls.statusEdit = "earlier";
    // Any hook code other than 0 goes on to the next hook before the status line is touched.
    // Windows requires this for negative codes.
    for (int32_t nCode : {-1, 1, 3}) {
        EXPECT_EQ(tester.OnKeyboardHook(nCode, 256, 0x41, 0x1E, 0), Verdict::Chain);
    }
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(host.controls.statusEdit, "earlier");

    // 0x102 is WM_CHAR. The status line is written before the kind of message is looked at, so the
    // codes are shown although no key is found, drawn or counted.
    EXPECT_EQ(tester.OnKeyboardHook(0, 0x102, 0x41, 0x1E, 0), Verdict::Chain);
    EXPECT_OPS(host.Ops(), std::vector<HostOp>{HostOp::SetStatusText});
    EXPECT_EQ(host.controls.statusEdit, "VK: 0x41  SC: 0x1E  Flags: 0x00");
}

TEST_F(KeyboardTesterTest, KeyDownSounds) {
    Init();
    Down(kA);
    const std::vector<HostOp> ops = host.Ops();
    // Just the first three operations matter here: the sound starts before the frame is opened.
    EXPECT_OPS(std::vector<HostOp>(ops.begin(), ops.begin() + 3),
               (std::vector<HostOp>{HostOp::SetStatusText, HostOp::PlayKeySound, HostOp::AcquireWindowDC}));
    EXPECT_EQ(host.CallsOf(HostOp::PlayKeySound)[0].a, KeyTable[42].soundId);
    Down(kA);  // auto-repeat plays again
    Up(kA);
    // Two sounds for three events: the first press and its repeat play, the release is silent.
    EXPECT_EQ(host.CountOf(HostOp::PlayKeySound), 2u);

    host.ClearCalls();
    f().soundOn = 0;
    Down(kB);
    EXPECT_EQ(host.CountOf(HostOp::PlayKeySound), 0u);

    // A key in no record: status line only, no sound, swallowed.
    host.ClearCalls();
    f().soundOn = 1;
    // Swallowed even though no record matches, so the key does not act on the system while the
    // test runs.
    EXPECT_EQ(Down(kF13), Verdict::Swallow);
    EXPECT_OPS(host.Ops(), std::vector<HostOp>{HostOp::SetStatusText});
}

TEST_F(KeyboardTesterTest, IsoKeyDownSwitchesToUkBeforeItIsPainted) {
    Init();
    host.controls.statusEdit = "typed";
    // The exchange to the controls has to come first: it puts the new layout into the combo box,
    // from which the next exchange reads it back. The other way round, the combo box's old choice
    // would overwrite the new layout.
    Down(kIso);
    EXPECT_OPS(host.Ops(), Seq({{HostOp::SetStatusText, HostOp::PlayKeySound, HostOp::ExchangeToControls,
                                 HostOp::ExchangeFromControls, HostOp::DeletePicture, HostOp::LoadPicture,
                                 HostOp::InvalidateWindow},
                                kOpenFrame, Blits(1), {HostOp::SetCountText}, kCloseFrame}));
    EXPECT_EQ(host.CallsOf(HostOp::LoadPicture)[0].a, 130);
    // 34 by 34 is the key's size on the UK picture. Painted before the switch it would have had
    // the US size of 0 and stayed invisible.
    EXPECT_EQ(host.Blits(), (std::vector<Blit>{{67, 215, 34, 34, Band::Pressed}}));
    EXPECT_EQ(f().layoutIndex, 1);
    EXPECT_EQ(host.controls.comboSelection, 1);
    // The exchange to the controls leaves the event's codes in the status line.
    EXPECT_EQ(host.controls.statusEdit, "VK: 0xE2  SC: 0x56  Flags: 0x00");

    host.ClearCalls();
    Up(kIso);
    Down(kIso);  // UK already selected
    EXPECT_EQ(host.CountOf(HostOp::LoadPicture), 0u);
}

TEST_F(KeyboardTesterTest, KrKeySwitches) {
    Init();
    // With the option off, the press of a KR key leaves the layout alone. This isolates the
    // release, which switches regardless.
    f().autoLayout = 0;
    Down(kHanja);
    EXPECT_EQ(host.CountOf(HostOp::LoadPicture), 0u);
    host.ClearCalls();
    Up(kHanja);  // the release selects KR whatever the option says, after the paint
    const std::vector<HostOp> ops = host.Ops();
    const auto timer = std::find(ops.begin(), ops.end(), HostOp::StartTimer);
    const auto load = std::find(ops.begin(), ops.end(), HostOp::LoadPicture);
    ASSERT_NE(timer, ops.end());
    ASSERT_NE(load, ops.end());
    EXPECT_LT(timer, load);
    // The size is 0 by 0 because the copy was made while the US geometry was still in force; the
    // switch to KR came after it.
    EXPECT_EQ(host.Blits(), (std::vector<Blit>{{142, 250, 0, 0, Band::Pressed}}));
    EXPECT_EQ(host.CallsOf(HostOp::LoadPicture)[0].a, 131);
    EXPECT_EQ(f().layoutIndex, 2);

    // With KR selected a key-down reloads the KR picture every time.
    f().autoLayout = 1;
    host.ClearCalls();
    Down(kHanYeong);
    Down(kHanYeong);
    EXPECT_EQ(host.CountOf(HostOp::LoadPicture), 2u);
    EXPECT_EQ(host.CountOf(HostOp::InvalidateWindow), 2u);
    // With KR selected, the key has a real size, so this copy is visible.
    EXPECT_EQ(host.Blits().back(), (Blit{363, 250, 34, 34, Band::Pressed}));
    host.ClearCalls();
    Up(kHanYeong);
    // The release asks for KR just when another layout is selected, unlike the press, which
    // reloads the picture even if KR is already there.
    EXPECT_EQ(host.CountOf(HostOp::LoadPicture), 0u);
}

TEST_F(KeyboardTesterTest, LockAndAltVerdicts) {
    Init();
    host.SetToggled(kVkCaps, true);
    // Pass lets the event reach the system, which has to see it to toggle Caps Lock. An ordinary
    // key is swallowed instead.
    EXPECT_EQ(Down(kCaps), Verdict::Pass);
    // The key is painted, then the lamps are read and the changed one drawn.
    EXPECT_OPS(host.Ops(), Seq({{HostOp::SetStatusText, HostOp::PlayKeySound}, kOpenFrame, Blits(1),
                                {HostOp::SetCountText}, kCloseFrame, kReadLocks, kOpenFrame, Blits(1),
                                kCloseFrame, {HostOp::StartTimer}}));
    EXPECT_EQ(host.Frames()[1].blits, std::vector<Blit>{LampBlit(1, true)});
    EXPECT_EQ(Up(kCaps), Verdict::Pass);

    host.ClearCalls();
    // Left Alt is judged by direction: its press is held back and its release goes through.
    EXPECT_EQ(Down(kLAlt), Verdict::Swallow);
    EXPECT_EQ(Up(kLAlt), Verdict::Pass);
    EXPECT_EQ(Down(kExtendedPause), Verdict::Swallow);  // found as Num Lock, judged as Pause
    // Neither event reads the lock states. Although the Pause event is drawn as Num Lock, it is
    // not treated as a lock key.
    EXPECT_EQ(host.CountOf(HostOp::IsToggled), 0u);
    EXPECT_EQ(host.Blits().back(), Rect(84, Band::Pressed));
}

// --- the key display and the count

TEST_F(KeyboardTesterTest, AKeyIsCountedOnce) {
    Init();
    Down(kA);
    Up(kA);
    Down(kA);
    EXPECT_EQ(host.Blits(), (std::vector<Blit>{Rect(42, Band::Pressed), Rect(42, Band::Tested),
                                               Rect(42, Band::Pressed)}));
    // The text is written again at each event even when the number stays the same. The first press
    // sets the tested flag, and the later events find it set.
    EXPECT_EQ(CountTexts(), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(KeyTable[42].tested, 1);
}

TEST_F(KeyboardTesterTest, AKeyHeldAtTheStartIsCountedAtItsRelease) {
    Init();
    // A release with no press before it is enough to mark the key as tested and count it.
    Up(kB);
    EXPECT_EQ(host.countText, "1");
}

// The main window's count takes a key at its press or its release; the
// unit's "Keys tested" and the verdict take presses only (the KR keys, which
// send only a release, excepted). Keys no picture draws count the same way.
TEST_F(KeyboardTesterTest, TheCountTakesPressesAndReleasesTheUnitPressesOnly) {
    constexpr Key kHanja{0xE9, 0x71, 0x00}, kAbnt2Period{0xC2, 0x7E, 0x00}, kFakeShift{0xA0, 0x2A, 0x01};
    enum Stroke { kDown, kUp, kTap };
    const struct {
        const char* what;
        std::vector<std::pair<Key, Stroke>> strokes;
        int count, unitTested;
    } cases[] = {
        {"pressed and released", {{kA, kTap}}, 1, 1},
        {"pressed, still held", {{kA, kDown}}, 1, 1},
        {"released only (held at the start)", {{kA, kUp}}, 1, 0},
        {"pressed twice", {{kA, kTap}, {kA, kTap}}, 1, 1},
        {"one of two keys released only", {{kA, kTap}, {kB, kUp}}, 2, 1},
        {"Hanja sends only its release", {{kHanja, kUp}}, 1, 1},
        {"the ABNT2 keypad period, pressed", {{kAbnt2Period, kTap}}, 1, 1},
        {"the ABNT2 keypad period, released only", {{kAbnt2Period, kUp}}, 1, 0},
        {"a made-up shift", {{kFakeShift, kTap}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp zeroes the table once per test. Each case builds a new tester, so it needs the
        // zeroed table as well, or keys tested by the case before could stay marked.
        std::memset(KeyTable, 0, sizeof KeyTable);
        RecordingKeyboardHost bench;
        KeyboardTester t{bench};
        KeyTiming timing;
        KeyProfile profile;
        bench.Bind(&t.fields());
        t.AttachTiming(&timing);
        t.AttachProfile(&profile);
        t.Initialize(0);
        int64_t at = 0;
        for (const auto& [key, stroke] : c.strokes) {
            // kTap passes both conditions, so it sends a press and a release. The clock moves on
            // by 100 before a press and by 50 before a release: a first tap is pressed at 100 and
            // released at 150, and the next press comes at 250.
            if (stroke != kUp) t.OnKeyboardHook(0, 256, key.vk, key.scan, key.flags, at += 100);
            if (stroke != kDown) t.OnKeyboardHook(0, 257, key.vk, key.scan, key.flags | 0x80, at += 50);
        }
        EXPECT_EQ(t.testedCount(), c.count);
        EXPECT_EQ(bench.countText, std::to_string(c.count));
        const KeyUnitTally tally = TallyUnit(timing);
        // The unit's tally comes from the timing, not from the table's flags. That is why B
        // released without a press gives a count of 1 and a unit tally of 0.
        EXPECT_EQ(KeyCount(tally.tested), c.unitTested);
        // The judged keys include the key beyond the table once it shows a BR board.
        const ProfileOutcome outcome = JudgeUnit(tally, profile.Keys(t.fields().layoutIndex, tally.tested));
        EXPECT_EQ(outcome.tested, c.unitTested);
        EXPECT_TRUE(bench.FramesBalanced()) << bench.FrameReport();
    }
}

TEST_F(KeyboardTesterTest, CodeZeroIsNoKey) {
    // Records 131 to 134 carry code 0 but are lamps and Enter's second
    // rectangle: an event of code 0 and scan 0 is shown and nothing more.
    Init();
    for (uintptr_t kind : {256u, 257u}) {
        host.ClearCalls();
        EXPECT_EQ(tester.OnKeyboardHook(0, kind, 0, 0, 0), Verdict::Swallow);
        EXPECT_OPS(host.Ops(), std::vector<HostOp>{HostOp::SetStatusText});
        EXPECT_EQ(host.controls.statusEdit, "VK: 0x00  SC: 0x00  Flags: 0x00");
    }
    EXPECT_EQ(tester.testedCount(), 0);
    EXPECT_EQ(TestedFlags(), 0);
}

TEST_F(KeyboardTesterTest, StatusLineShowsTheLastEventAfterALayoutSwitch) {
    struct Case {
        const char* name;
        Key key;
        bool down;
        const char* status;
    };
    const Case cases[] = {
        {"KR key-up", kHanja, false, "VK: 0xE9  SC: 0x71  Flags: 0x80"},
        {"KR key-down", kHanYeong, true, "VK: 0xFF  SC: 0x72  Flags: 0x00"},
        {"UK key-down", kIso, true, "VK: 0xE2  SC: 0x56  Flags: 0x00"},
    };
    for (const Case& c : cases) {
        Init();
        // The case before may have left KR selected. Going back to US gives each key a layout to
        // switch away from.
        tester.SwitchLayout(0);
        // Puts A's codes into the status line first, so a stale text would differ from the one
        // expected.
        Tap(kA);
        host.ClearCalls();
        if (c.down) {
            Down(c.key);
        } else {
            Up(c.key);
        }
        // Without an exchange to the controls the check below would prove nothing, since it is the
        // exchange that could overwrite the status line.
        ASSERT_GT(host.CountOf(HostOp::ExchangeToControls), 0u) << c.name;
        EXPECT_EQ(host.controls.statusEdit, c.status) << c.name;
        // A check box click reads the controls back and keeps it.
        host.ExchangeFromControls();
        host.ExchangeToControls();
        EXPECT_EQ(host.controls.statusEdit, c.status) << c.name;
    }
}

TEST_F(KeyboardTesterTest, EnterLightsBothRectanglesInEveryLayout) {
    Init();
    for (int32_t L = 0; L < 4; ++L) {
        tester.SwitchLayout(L);
        host.ClearCalls();
        // Press and release each draw record 53 and then record 134. Rect is read after the
        // switch, so the expected places are those of layout L.
        Tap(kEnter);
        EXPECT_EQ(host.Blits(), (std::vector<Blit>{Rect(53, Band::Pressed), Rect(134, Band::Pressed),
                                                   Rect(53, Band::Tested), Rect(134, Band::Tested)}))
            << "layout " << L;
        host.ClearCalls();
        tester.OnPaint();
        const std::vector<Blit> blits = host.Blits();
        const std::vector<Blit> enter = {Rect(53, Band::Tested), Rect(134, Band::Tested)};
        // Looks for the two rectangles side by side, since the other copies of the repaint differ
        // from layout to layout and would make a full list long.
        EXPECT_NE(std::search(blits.begin(), blits.end(), enter.begin(), enter.end()), blits.end());
    }
    host.ClearCalls();
    Down(kKeypadEnter);
    EXPECT_EQ(host.Blits(), std::vector<Blit>{Rect(100, Band::Pressed)});
}

// The Ctrl+Space gesture. Steps: "+X" key-down, "-X" key-up, "start" the
// Start button; X is C (left Ctrl), R (right Ctrl), S (Space) or A.
struct GestureCase {
    const char* name;
    // Each step is one event, and "start" takes up an index as well.
    std::vector<std::string> steps;
    int32_t option;
    int restarts;        // StartTest calls made by the gesture
    // Counted from 0: for "+C", "+S", "-S", "-C" the restart comes with the last step, which is 3.
    int restartAtStep;   // index of the step that restarts, -1 for none
    int finalCount;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const GestureCase& c, std::ostream* os) {
    *os << c.name;
}

class GestureTest : public KeyboardTesterTest, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(GestureTest, RestartsOnlyOnTheCompleteGesture) {
    const GestureCase& c = GetParam();
    Init();
    f().ctrlSpaceRestart = c.option;
    int restarts = 0;
    for (std::size_t n = 0; n < c.steps.size(); ++n) {
        const std::string& step = c.steps[n];
        // Cleared before each step, so a "0" among the count texts can come from this step alone.
        host.ClearCalls();
        if (step == "start") {
            tester.StartTest();
            // The Start button's own call also writes "0". Skipping the checks keeps it from being
            // taken for a restart by the gesture.
            continue;
        }
        const Key key = step[1] == 'C' ? kLCtrl : step[1] == 'R' ? kRCtrl : step[1] == 'S' ? kSpace : kA;
        if (step[0] == '+') {
            Down(key);
        } else {
            Up(key);
        }
        // A restart redraws the idle picture after the key's own frame.
        const bool restarted = !CountTexts().empty() && CountTexts().back() == "0";
        // With -1 for restartAtStep no index matches, so each step is required not to restart.
        EXPECT_EQ(restarted, static_cast<int>(n) == c.restartAtStep) << "step " << n << " " << step;
        restarts += restarted;
        if (restarted) {
            EXPECT_EQ(TestedFlags(), 0);
            // The released key is drawn in a frame of its own first. The restart then opens the
            // last frame, which begins with the idle picture and so covers that key again.
            EXPECT_EQ(host.Frames().back().blits.front(), kWholePicture);
        }
    }
    EXPECT_EQ(restarts, c.restarts);
    EXPECT_EQ(tester.testedCount(), c.finalCount);
}

// Space going down while left Ctrl is held arms the gesture, another key going down disarms it,
// and the restart comes once both keys are up. In SpaceRepeatArmsAgain, A disarms at step 2, the
// repeated Space arms again at step 3, and releasing Ctrl at step 6 restarts. In SpaceFirst, Ctrl
// comes too late to arm, so both keys stay counted.
INSTANTIATE_TEST_SUITE_P(
    CtrlSpace, GestureTest,
    ::testing::Values(
        GestureCase{"CtrlReleasedLast", {"+C", "+S", "-S", "-C"}, 1, 1, 3, 0},
        GestureCase{"SpaceReleasedLast", {"+C", "+S", "-C", "-S"}, 1, 1, 3, 0},
        GestureCase{"SpaceFirst", {"+S", "+C", "-S", "-C"}, 1, 0, -1, 2},
        GestureCase{"AnotherKeyDownDisarms", {"+C", "+S", "+A", "-A", "-S", "-C"}, 1, 0, -1, 3},
        GestureCase{"RightCtrlPlaysNoPart", {"+R", "+S", "-S", "-R"}, 1, 0, -1, 2},
        GestureCase{"OptionOff", {"+C", "+S", "-S", "-C"}, 0, 0, -1, 2},
        GestureCase{"SpaceRepeatArmsAgain", {"+C", "+S", "+A", "+S", "-S", "-A", "-C"}, 1, 1, 6, 0},
        GestureCase{"OtherKeyUpKeepsItArmed", {"+C", "+S", "-A", "-S", "-C"}, 1, 1, 4, 0},
        GestureCase{"StartButtonKeepsTheFlags", {"+C", "+S", "start", "-S", "-C"}, 1, 1, 4, 0},
        GestureCase{"TwiceInARow", {"+C", "+S", "-S", "+S", "-S", "-C"}, 1, 1, 5, 0}),
    [](const ::testing::TestParamInfo<GestureCase>& info) { return std::string(info.param.name); });

// --- the KR keys' timers

TEST_F(KeyboardTesterTest, KrKeyTurnsTestedWhenItsTimerFires) {
    Init();
    f().autoLayout = 0;
    tester.SwitchLayout(2);
    host.ClearCalls();
    Up(kHanja);
    EXPECT_EQ(host.Blits(), std::vector<Blit>{Rect(124, Band::Pressed)});
    // Timer 1 belongs to Hanja and timer 2 to Han/Yeong, both with 150 ms. Timer 3 is the one that
    // reads the lamps again.
    EXPECT_EQ(host.timers, (std::map<int, int>{{1, 150}}));
    Up(kHanja);  // a second release within the time starts the same timer again
    EXPECT_EQ(host.timers, (std::map<int, int>{{1, 150}}));
    // Two starts but one entry in the map: starting a timer under the same id replaces it, so the
    // key is shown pressed for 150 ms from its latest release.
    EXPECT_EQ(host.CountOf(HostOp::StartTimer), 2u);

    host.ClearCalls();
    tester.OnTimer(1);
    // Windows timers repeat until they are stopped, so the handler ends its timer as soon as the
    // key is drawn as tested.
    EXPECT_OPS(host.Ops(), Seq({kOpenFrame, Blits(1), {HostOp::StopTimer}, kCloseFrame}));
    EXPECT_EQ(host.Blits(), (std::vector<Blit>{{142, 250, 34, 34, Band::Tested}}));
    EXPECT_TRUE(host.timers.empty());

    host.ClearCalls();
    // The tester has to know by itself that the timer has ended. Otherwise a late tick would draw
    // the key once more.
    tester.OnTimer(1);  // a second tick of the ended timer
    tester.OnTimer(4);  // not one of ours
    tester.OnTimer(0);
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(KeyboardTesterTest, StopAndRestartEndTheKrTimers) {
    struct Case {
        const char* name;
        void (KeyboardTester::*end)();
    };
    // Both ways of ending go through a member pointer, so Stop and restart meet the same checks.
    for (const Case& c : {Case{"stop", &KeyboardTester::StopTest}, Case{"restart", &KeyboardTester::StartTest}}) {
        Init();
        f().autoLayout = 0;
        tester.SwitchLayout(2);
        Up(kHanja);
        Up(kHanYeong);
        ASSERT_EQ(host.timers, (std::map<int, int>{{1, 150}, {2, 150}})) << c.name;
        (tester.*c.end)();
        EXPECT_TRUE(host.timers.empty()) << c.name;
        // A WM_TIMER queued before the timer ended draws nothing on the new picture.
        host.ClearCalls();
        tester.OnTimer(1);
        tester.OnTimer(2);
        EXPECT_TRUE(host.Blits().empty()) << c.name;
        // After the restart case a test is still running. Stopping here leaves both cases in the
        // stopped state.
        tester.StopTest();
    }
}

// --- the paint handler

TEST_F(KeyboardTesterTest, PaintShowsTestedKeysAndLampsWhileRunning) {
    Init();
    // Keeps Hanja's press from switching to KR, so the repaint below shows the US picture with a
    // tested key of size 0.
    f().autoLayout = 0;
    Tap(kSpace);
    Tap(kEnter);
    Tap(kA);
    Down(kHanja);  // tested, but the US picture has no place for it
    // Set straight in the fields, without changing the host's lock state. The lit lamp below shows
    // that OnPaint draws from the fields; its operations contain no reading of the locks.
    f().capsLockShown = true;
    host.ClearCalls();
    tester.OnPaint();
    // Nine copies: the picture, A, Enter's two rectangles, Space, Hanja and three lamps. The keys
    // come in table order, with Enter's second rectangle right after the first, and not in the
    // order they were pressed.
    EXPECT_OPS(host.Ops(), Seq({{HostOp::BeginPaint, HostOp::CreateMemoryDC, HostOp::SelectPicture},
                                Blits(9),
                                {HostOp::RestoreSelection, HostOp::DeleteMemoryDC, HostOp::EndPaint}}));
    EXPECT_EQ(host.Blits(), (std::vector<Blit>{kWholePicture, Rect(42, Band::Tested), Rect(53, Band::Tested),
                                               Rect(134, Band::Tested), Rect(70, Band::Tested),
                                               {142, 250, 0, 0, Band::Tested}, LampBlit(0, false),
                                               LampBlit(1, true), LampBlit(2, false)}));

    // After a switch to JP the tested keys come back with the JP geometry.
    tester.SwitchLayout(3);
    host.ClearCalls();
    tester.OnPaint();
    const std::vector<Blit> blits = host.Blits();
    // Space is 102 wide on the JP picture instead of 195 on the US one. The tested flag has
    // survived the switch and is drawn with the new size.
    EXPECT_NE(std::find(blits.begin(), blits.end(), Blit{207, 250, 102, 34, Band::Tested}), blits.end());
    EXPECT_NE(std::find(blits.begin(), blits.end(), Blit{504, 145, 45, 69, Band::Tested}), blits.end());
}

// --- lock lamps, the snapshot and its restoring

TEST_F(KeyboardTesterTest, RefreshDrawsOnlyTheLampsThatChanged) {
    Init();
    host.SetToggled(kVkNum, true);
    host.SetToggled(kVkScroll, true);
    tester.RefreshLockLamps();
    EXPECT_OPS(host.Ops(), Seq({kReadLocks, kOpenFrame, Blits(2), kCloseFrame}));
    // Both changed lamps share one frame. Caps Lock is read too but matches its field, so it is
    // not copied.
    EXPECT_EQ(host.Blits(), (std::vector<Blit>{LampBlit(0, true), LampBlit(2, true)}));
    EXPECT_EQ(host.CallsOf(HostOp::IsToggled)[0].a, kVkNum);
    EXPECT_EQ(host.CallsOf(HostOp::IsToggled)[1].a, kVkCaps);
    EXPECT_EQ(host.CallsOf(HostOp::IsToggled)[2].a, kVkScroll);
    EXPECT_TRUE(f().numLockShown && f().scrollLockShown && !f().capsLockShown);

    host.ClearCalls();
    // The first refresh stored what it drew, so the second finds no difference.
    tester.RefreshLockLamps();
    EXPECT_TRUE(host.Blits().empty());
}

struct RestoreCase {
    const char* name;
    bool numAtStart, capsAtStart, scrollAtStart;
    int numPresses, capsPresses, scrollPresses;
    // The order is Caps, Num, Scroll, which differs from the Num, Caps, Scroll order in which the
    // states are read.
    std::vector<int> restored;  // vk of each synthetic press, in order
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.name;
}

class RestoreTest : public KeyboardTesterTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTest, StopPutsTheLockKeysBack) {
    const RestoreCase& c = GetParam();
    // Set before Init, whose start takes the snapshot that Stop has to return to.
    host.SetToggled(kVkNum, c.numAtStart);
    host.SetToggled(kVkCaps, c.capsAtStart);
    host.SetToggled(kVkScroll, c.scrollAtStart);
    Init();
    for (int n = 0; n < c.numPresses; ++n) PressLock(kNumLock, kVkNum);
    for (int n = 0; n < c.capsPresses; ++n) PressLock(kCaps, kVkCaps);
    for (int n = 0; n < c.scrollPresses; ++n) PressLock(kScrollLock, kVkScroll);
    host.applySyntheticLockPresses = true;
    host.ClearCalls();
    tester.StopTest();

    std::vector<KeyEventCall> expected;
    for (int vk : c.restored) {
        // Each restored lock needs a press and a release, both marked as extended.
        expected.push_back({vk, true, false});
        expected.push_back({vk, true, true});
    }
    EXPECT_EQ(KeyEvents(), expected);
    EXPECT_EQ(host.Toggled(kVkNum), c.numAtStart);
    EXPECT_EQ(host.Toggled(kVkCaps), c.capsAtStart);
    EXPECT_EQ(host.Toggled(kVkScroll), c.scrollAtStart);
    // The closing lamp refresh saw the states put back.
    EXPECT_EQ(f().numLockShown, c.numAtStart);
    EXPECT_EQ(f().capsLockShown, c.capsAtStart);
    EXPECT_EQ(f().scrollLockShown, c.scrollAtStart);
}

// An odd number of presses leaves a lock changed and needs one synthetic press; an even number
// needs none. Scroll Lock, off at the start, is on after three presses, so one press of 145 turns
// it off again. Num Lock pressed twice is back where it began, so nothing is sent.
INSTANTIATE_TEST_SUITE_P(
    LockKeys, RestoreTest,
    ::testing::Values(RestoreCase{"CapsOnce", false, false, false, 0, 1, 0, {20}},
                      RestoreCase{"NumTwice", true, false, false, 2, 0, 0, {}},
                      RestoreCase{"AllOnceInCapsNumScrollOrder", true, false, true, 1, 1, 1, {20, 144, 145}},
                      RestoreCase{"ScrollThrice", false, true, false, 0, 0, 3, {145}},
                      RestoreCase{"NoneTouched", true, true, true, 0, 0, 0, {}}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.name); });

TEST_F(KeyboardTesterTest, RestartKeepsTheSnapshotOfTheFirstStart) {
    Init();
    PressLock(kCaps, kVkCaps);
    Down(kLCtrl);
    Down(kSpace);
    Up(kSpace);
    Up(kLCtrl);
    // A count of "0" shows that the gesture did restart the test. Otherwise the check on the
    // snapshot would be worthless.
    ASSERT_EQ(host.countText, "0");
    host.ClearCalls();
    tester.StopTest();
    // Caps Lock was off at the first start and is on now. Had the restart saved the current state,
    // nothing would be sent and Caps Lock would stay on.
    EXPECT_EQ(KeyEvents(), (std::vector<KeyEventCall>{{20, true, false}, {20, true, true}}));
}

// Caps Lock pressed twice in quick succession: the hook's readings of the
// second press still find Caps Lock on, so the lamp's field is stale.
class LaggingLocksTest : public KeyboardTesterTest {
protected:
    // Leaves Caps Lock off in the system while its lamp field says on, the state in which a
    // decision based on the field goes wrong.
    void PressCapsTwiceFast() {
        Init();
        host.applySyntheticLockPresses = true;
        PressLock(kCaps, kVkCaps);
        ASSERT_TRUE(f().capsLockShown);
        // Switched on after the first press, which has to be seen at once so that the lamp is lit
        // before the second press goes unnoticed.
        host.SetTogglesLag(true);
        PressLock(kCaps, kVkCaps);
        ASSERT_TRUE(f().capsLockShown);  // stale: Caps Lock is off again
        ASSERT_FALSE(host.Toggled(kVkCaps));
        host.ClearCalls();
    }
};

TEST_F(LaggingLocksTest, StopAndDestroyDecideFromAFreshReading) {
    for (bool stop : {true, false}) {
        PressCapsTwiceFast();
        if (stop) {
            tester.StopTest();
        } else {
            tester.OnDestroy();
        }
        // Nothing to put back: no synthetic Caps Lock press.
        for (const KeyEventCall& e : KeyEvents()) EXPECT_NE(e.vk, kVkCaps) << (stop ? "stop" : "destroy");
        EXPECT_FALSE(host.Toggled(kVkCaps));
        EXPECT_FALSE(f().capsLockShown);
        // The next pass presses Caps Lock through Init's new test and needs its first reading
        // without the lag.
        host.SetTogglesLag(false);
    }
}

TEST_F(LaggingLocksTest, LampsAreReadAgainOnceTheInputSettles) {
    PressCapsTwiceFast();
    ASSERT_EQ(host.timers.count(3), 1u);
    // The bound leaves the exact delay free but keeps the wrong lamp from showing for longer than
    // a tenth of a second.
    EXPECT_LE(host.timers[3], 100);
    tester.OnTimer(3);  // no key event since
    EXPECT_FALSE(f().capsLockShown);
    // The tick reads the locks again, draws the one lamp that differs and ends the timer.
    EXPECT_EQ(host.Blits(), std::vector<Blit>{LampBlit(1, false)});
    EXPECT_TRUE(host.timers.empty());
    host.ClearCalls();
    tester.OnTimer(3);  // ended: a late tick does nothing
    EXPECT_TRUE(host.calls().empty());
}

TEST_F(KeyboardTesterTest, DestroyDuringATest) {
    Init();
    PressLock(kScrollLock, kVkScroll);
    host.ClearCalls();
    tester.OnDestroy();
    // After Scroll Lock is put back come releases of left Shift (160) and left Ctrl (162). They
    // are sent without a press before them, whether or not those keys were used in the test.
    EXPECT_EQ(KeyEvents(), (std::vector<KeyEventCall>{
                               {145, true, false}, {145, true, true}, {160, false, true}, {162, false, true}}));
    // The hook goes first: no event reaches the window as it goes, and the
    // synthetic events below pass no hook of ours.
    EXPECT_OPS(host.Ops({HostOp::IsToggled, HostOp::AcquireWindowDC, HostOp::CreateMemoryDC,
                         HostOp::SelectPicture, HostOp::BlitFromSheet, HostOp::RestoreSelection,
                         HostOp::DeleteMemoryDC, HostOp::ReleaseWindowDC}),
               (std::vector<HostOp>{HostOp::RemoveHook, HostOp::CatchUpInput, HostOp::SendKeyEvent,
                                    HostOp::SendKeyEvent, HostOp::SendKeyEvent, HostOp::SendKeyEvent,
                                    HostOp::DeletePicture}));
    EXPECT_FALSE(host.hookInstalled);
    // OnDestroy takes its own path and does not go through StopTest, so the running flag stays set
    // and the idle picture is not drawn again.
    EXPECT_TRUE(f().testRunning);
}

TEST_F(KeyboardTesterTest, DestroyAfterStop) {
    Init();
    PressLock(kScrollLock, kVkScroll);
    tester.StopTest();
    host.ClearCalls();
    tester.OnDestroy();
    // Stop has already removed the hook and put the locks back, so the two modifier releases and
    // the picture are all that is left to do.
    EXPECT_OPS(host.Ops(), (std::vector<HostOp>{HostOp::SendKeyEvent, HostOp::SendKeyEvent,
                                                HostOp::DeletePicture}));
    EXPECT_EQ(KeyEvents(), (std::vector<KeyEventCall>{{160, false, true}, {162, false, true}}));
}

// --- the layout combo box

TEST_F(KeyboardTesterTest, ComboSelectionLoadsThePictureAndGeometry) {
    Init();
    Tap(kSpace);
    // Picture ids by layout index: US, UK, KR, JP.
    const int sheets[] = {1000, 130, 131, 132};
    // Starting from US, this order makes each step a real change and ends on US again.
    for (int L : {3, 1, 2, 0}) {
        // Set on the control, as a user's choice would be. ApplySelectedLayout picks it up through
        // its exchange from the controls.
        host.controls.comboSelection = L;
        host.ClearCalls();
        tester.ApplySelectedLayout();
        EXPECT_OPS(host.Ops(), (std::vector<HostOp>{HostOp::ExchangeFromControls, HostOp::DeletePicture,
                                                    HostOp::LoadPicture, HostOp::InvalidateWindow}));
        EXPECT_EQ(host.loadedPictureId, sheets[L]);
        EXPECT_EQ(f().layoutIndex, L);
        EXPECT_EQ(KeyTable[70].width, (std::vector<int>{195, 195, 185, 102})[static_cast<std::size_t>(L)]);
        // A new geometry rewrites places and sizes but has to leave the tested flag alone, or
        // switching layouts would lose the keys tested so far.
        EXPECT_EQ(KeyTable[70].tested, 1);
    }
}

TEST_F(KeyboardTesterTest, PictureThatCannotBeDeletedIsReportedAndTheNewOneLoaded) {
    host.loadPictureSucceeds = false;
    Init();
    // With no picture loaded, the host's DeletePicture fails, which sets off the failure report.
    // Loading the new picture goes ahead after it.
    host.pictureLoaded = false;  // the US picture never loaded
    host.controls.comboSelection = 1;
    tester.ApplySelectedLayout();
    EXPECT_OPS(host.Ops(), (std::vector<HostOp>{HostOp::ExchangeFromControls, HostOp::DeletePicture,
                                                HostOp::PostDeletePictureFailure, HostOp::LoadPicture,
                                                HostOp::InvalidateWindow}));
    EXPECT_EQ(KeyTable[55].width, 34);  // the geometry is applied all the same
}

TEST_F(KeyboardTesterTest, NoBoxOpensInsideTheHook) {
    // A picture that failed to load, then a key that switches the layout from
    // inside the hook: the box is posted to the window, not opened there.
    host.loadPictureSucceeds = false;
    Init();
    host.pictureLoaded = false;
    // The verdict is still Swallow and the layout still changes, so a failed picture does not
    // disturb the handling of the key.
    EXPECT_EQ(Down(kIso), Verdict::Swallow);
    EXPECT_EQ(host.CountOf(HostOp::PostDeletePictureFailure), 1u);
    EXPECT_EQ(host.CountOf(HostOp::ShowHookFailure), 0u);
    EXPECT_EQ(f().layoutIndex, 1);
}

TEST_F(KeyboardTesterTest, NoLayoutSelectedKeepsThePicture) {
    Init();
    // -1 is what a combo box gives when nothing is selected. The switch has to end before
    // DeletePicture, or the window would lose its picture with no new one to load.
    host.controls.comboSelection = -1;
    tester.ApplySelectedLayout();
    EXPECT_OPS(host.Ops(), std::vector<HostOp>{HostOp::ExchangeFromControls});
    EXPECT_TRUE(host.pictureLoaded);
    EXPECT_EQ(host.loadedPictureId, 1000);
    EXPECT_EQ(KeyTable[70].width, 195);  // the US geometry stays
}

// --- guards

TEST(KeyboardTesterGuards, Answers) {
    struct Power {
        uintptr_t event;
        intptr_t answer;
    };
    // Event 0 is the system asking whether it may suspend, and 0x424D5144 is Windows'
    // BROADCAST_QUERY_DENY. The other events are notices and get the plain answer 1.
    for (const Power& p : {Power{0, 0x424D5144}, Power{4, 1}, Power{7, 1}, Power{10, 1}, Power{18, 1},
                           Power{0x8013, 1}}) {
        EXPECT_EQ(KeyboardTester::OnPowerBroadcast(p.event), p.answer) << p.event;
    }
    // Answering 0 to WM_QUERYENDSESSION tells Windows that the session should not end.
    EXPECT_EQ(KeyboardTester::OnQueryEndSession(), 0);

    struct Message {
        uint32_t message;
        uintptr_t wParam;
        bool consumed;
    };
    // Only WM_KEYDOWN (256) with virtual key 182 is consumed. The neighbouring key 183 and the
    // release, system key and character messages for 182 go through.
    for (const Message& m : {Message{256, 182, true}, Message{256, 183, false}, Message{257, 182, false},
                             Message{260, 182, false}, Message{256, 9, false}, Message{258, 182, false}}) {
        EXPECT_EQ(KeyboardTester::PreTranslateConsumes(m.message, m.wParam), m.consumed)
            << m.message << " " << m.wParam;
    }

    // The last value has 1028 in its low 16 bits but a higher bit set. It has to give 0, so the
    // whole id is compared and not just its low word.
    for (uint32_t lcid : {1033u, 2052u, 3076u, 0u, 1028u + 0x10000u}) {
        EXPECT_EQ(KeyboardTester::CaptionStringOffset(lcid), 0) << lcid;
    }
    EXPECT_EQ(KeyboardTester::CaptionStringOffset(1028), 100);
}

// --- a long mixed run keeps the count, the flags and the frames consistent

TEST_F(KeyboardTesterTest, LongMixedRunKeepsItsInvariants) {
    const Key keys[] = {kA,     kB,       kLCtrl,  kRCtrl,     kSpace,         kEnter,    kKeypadEnter,
                        kCaps,  kNumLock, kLAlt,   kHanja,     kHanYeong,      kIso,      kF13,
                        kScrollLock, kExtendedPause, {0xFF, 0x7D, 0}, {0xFF, 0x70, 0}, {0xB3, 0x00, 1},
                        {0x24, 0x47, 0}, {0x24, 0x47, 1}, {0, 0, 0}};
    const int keyCount = static_cast<int>(sizeof keys / sizeof keys[0]);
    Init();
    host.applySyntheticLockPresses = true;
    // A fixed seed makes each run take the same path, so a failing step number can be reached
    // again.
    uint32_t s = 12345;
    auto next = [&s](int n) {
        // Unsigned arithmetic wraps without undefined behaviour. The result is taken from the
        // upper 16 bits, as the low bits of such a generator repeat after short periods, and lies
        // between 0 and n - 1.
        s = s * 1103515245u + 12345u;
        return static_cast<int>((s >> 16) % static_cast<uint32_t>(n));
    };
    bool countValid = true;  // StopTest clears the flags but keeps the count
    for (int step = 0; step < 5000; ++step) {
        host.ClearCalls();
        // Of 100 values, the first twelve give two each to stop, start, paint, timer, layout and
        // options. The other 88 send a key event.
        const int action = next(100);
        if (action < 2) {
            tester.StopTest();
            countValid = false;
        } else if (action < 4) {
            tester.StartTest();
            countValid = true;
        } else if (action < 6) {
            tester.OnPaint();
        } else if (action < 8) {
            // Fires timer 1 or 2 whether or not it is running, so late ticks are part of the mix.
            tester.OnTimer(1 + next(2));
        } else if (action < 10) {
            host.controls.comboSelection = next(4);
            tester.ApplySelectedLayout();
        } else if (action < 12) {
            f().autoLayout = next(2);
            f().soundOn = next(2);
            f().ctrlSpaceRestart = next(2);
        } else if (host.hookInstalled) {
            // Reached only while the hook is installed, since Windows does not call a removed
            // hook. After a stop these steps do nothing until a start comes up.
            const Key& k = keys[next(keyCount)];
            const uintptr_t kinds[] = {256, 257, 260, 261, 0x102};
            // About one call in ten carries hook code -1, and one kind in five is no key message,
            // so calls that have to be passed on are mixed in with real events.
            tester.OnKeyboardHook(next(10) == 0 ? -1 : 0, kinds[next(5)], k.vk, k.scan, k.flags);
        }
        ASSERT_TRUE(host.FramesBalanced()) << "step " << step << ": " << host.FrameReport();
        ASSERT_GE(f().layoutIndex, 0);
        ASSERT_LE(f().layoutIndex, 3);
        // Holds after a stop as well, since the text and the counter are both kept then.
        ASSERT_EQ(host.countText, std::to_string(tester.testedCount())) << "step " << step;
        if (countValid) {
            ASSERT_EQ(tester.testedCount(), TestedFlags()) << "step " << step;
        }
        for (const Blit& b : host.Blits()) {
            ASSERT_GE(b.left, 0);
            ASSERT_LE(b.left + b.width, keymap::kSheetWidth);
            // A band's value is its vertical offset in the sheet, so the source row is top plus
            // band. A tested KR key at top 250 with height 34 ends at 250 + 585 + 34 = 869, which
            // has to lie inside the sheet.
            ASSERT_LE(b.top + static_cast<int>(b.band) + b.height, keymap::kSheetHeight);
        }
    }
}

}  // namespace
}  // namespace keyboard_tester
