// Ids of the main window's controls, strings and timers that the keyboard
// tester core refers to.
#pragma once

#include <cstdint>

namespace keyboard_tester {

inline constexpr int kIdStartButton = 1000;
inline constexpr int kIdStopButton = 1001;
inline constexpr int kIdStatusLine = 1002;
inline constexpr int kIdLayoutCombo = 1005;
inline constexpr int kIdCountDisplay = 1006;
inline constexpr int kIdAutoLayoutCheck = 1007;
inline constexpr int kIdCtrlSpaceCheck = 1008;
inline constexpr int kIdSoundCheck = 1009;

// Captions of the Start and Stop buttons and the three check boxes, in that
// order; the Traditional Chinese set lies 100 ids above.
inline constexpr int kCaptionControls[5] = {kIdStartButton, kIdStopButton, kIdAutoLayoutCheck,
                                            kIdCtrlSpaceCheck, kIdSoundCheck};
inline constexpr int kFirstCaptionString = 102;
inline constexpr uint32_t kLcidChineseTaiwan = 1028;
inline constexpr int kTraditionalCaptionOffset = 100;

// The hook watchdog's notice line, made at run time below the picture.
inline constexpr int kIdHookNotice = 1010;

// Timers of the main window: one per KR key, each shown pressed for a moment
// after its release.
inline constexpr int kTimerHanja = 1;
inline constexpr int kTimerHanYeong = 2;
inline constexpr int kKrKeyReleaseMs = 150;
// After a lock key's event the lamps are read again once the input has
// settled: a reading inside the hook can precede the key's own effect.
inline constexpr int kTimerLockLamps = 3;
inline constexpr int kLockLampSettleMs = 50;
// The hook watchdog looks for overdue keys this often while raw input keys
// wait for their hook calls (the main window's own timers are 10 and up).
inline constexpr int kTimerHookWatch = 11;
inline constexpr int kHookWatchPeriodMs = 100;

// WM_POWERBROADCAST and WM_QUERYENDSESSION answers.
inline constexpr uintptr_t kPbtApmQuerySuspend = 0;
inline constexpr intptr_t kBroadcastQueryDeny = 0x424D5144;

}  // namespace keyboard_tester
