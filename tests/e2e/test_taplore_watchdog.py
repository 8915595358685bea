"""Taplore's hook watchdog end to end: raw keyboard input beside the hook
finds the keys that went past it, and the hook is reinstalled.

Under Wine a low-level hook whose thread does not answer holds each key
event for 2 s; the event then goes on without it, and the hook is never
called for it later, nor removed (tests/e2e/README.md). The tests hold up
Taplore's GUI thread, which owns the hook, while keys are injected
(`wintest stall`: SuspendThread, keys, ResumeThread), so the hook misses
them as it would on a busy or sleeping machine."""

import os
import time

from test_taplore import COUNT, EXE, STATUS, TITLE
from test_taplore_bench import read_report, wine

NOTICE = 1010
WM_POWERBROADCAST, WM_WTSSESSION_CHANGE = 0x0218, 0x02B1
PBT_APMQUERYSUSPEND, PBT_APMRESUMESUSPEND, PBT_APMRESUMEAUTOMATIC = 0, 7, 0x12
WTS_SESSION_LOCK, WTS_SESSION_UNLOCK = 7, 8
BROADCAST_QUERY_DENY = 0x424D5144
LETTER_SCANS = [0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C]
KEYS = [(0x41, 0x1E), (0x42, 0x30), (0x43, 0x2E), (0x44, 0x20), (0x45, 0x12), (0x46, 0x21)]


def key_event(key):
    return f"{key[0]:#x}:{key[1]:#x}"


def notice(app):
    state = app.state(NOTICE)
    return state["text"] if state["visible"] else ""


def test_keys_typed_in_time_are_not_missed(t):
    """Keys the hook sees, in bursts and with repeats, are never taken for
    missed ones: raw input and the hook agree on every one of them."""
    report = os.path.join(t.dir, "report.txt")
    app = t.start(EXE, TITLE, args=("/report", wine(report)))
    for key in KEYS:
        t.keys(key_event(key))
    t.keys(*[f"{key_event(KEYS[0])}:d"] * 5, f"{key_event(KEYS[0])}:u")  # a held key's repeats
    app.expect_text(COUNT, str(len(KEYS)))
    # A burst: the 26 letters, down and up, in one SendInput call.
    letters = [(vk, scan) for vk, scan in zip(range(0x41, 0x5B), LETTER_SCANS)]
    t.keys(*[key_event(key) for key in letters])
    app.expect_text(COUNT, "26")
    app.idle()
    time.sleep(1.0)  # past the watchdog's wait of 500 ms
    assert notice(app) == ""
    app.close()
    fields, _ = read_report(report)
    assert fields["Hook reinstalled"] == "0 times"
    assert fields["Key events missed by the hook"] == "0"


def test_a_hook_held_up_misses_keys_and_is_reinstalled(t):
    report = os.path.join(t.dir, "report.txt")
    app = t.start(EXE, TITLE, args=("/report", wine(report)))
    t.keys(key_event(KEYS[0]))
    app.expect_text(COUNT, "1")
    with t.step("B and C injected while the hook's thread is held up"):
        answer = t.wintest("stall", TITLE, 500, key_event(KEYS[1]), key_event(KEYS[2]), timeout=30)
        t.log(f"each SendInput waited {answer['sends_ms']} ms for the held-up hook")
        # Under Wine each event waits 2 s for the hook, then goes on.
        assert all(ms > 1000 for ms in answer["sends_ms"]), answer
    with t.step("the watchdog finds the four key events and reinstalls the hook"):
        # Wine hands the four raw input messages over one by one after the
        # thread resumes: the first found reinstalls, the others add to it.
        t.wait_until(lambda: notice(app).endswith(": 4 key events had gone past it"), "the notice", 5,
                     lambda: notice(app))
        assert notice(app).startswith("Key hook reinstalled at "), notice(app)
        assert app.text(COUNT) == "1"  # B and C never reached the hook
    t.screenshot("reinstalled")
    with t.step("the hook sees keys again"):
        t.keys(key_event(KEYS[3]))
        app.expect_text(COUNT, "2")
        app.expect_text(STATUS, "VK: 0x44  SC: 0x20  Flags: 0x90")
    with t.step("a second stall: one more reinstall"):
        t.wintest("stall", TITLE, 500, key_event(KEYS[4]), timeout=30)
        t.wait_until(lambda: notice(app).endswith(": 2 key events had gone past it"), "the second notice", 5)
        t.keys(key_event(KEYS[5]))
        app.expect_text(COUNT, "3")
    app.close()
    fields, _ = read_report(report)
    assert fields["Hook reinstalled"] == "2 times"
    assert fields["Key events missed by the hook"] == "6"


def test_unlock_and_resume_reinstall_the_hook(t):
    report = os.path.join(t.dir, "report.txt")
    app = t.start(EXE, TITLE, args=("/report", wine(report)))
    t.keys(key_event(KEYS[0]))
    app.expect_text(COUNT, "1")
    cases = [  # (message, wParam, answer expected or None, notice's ending or "" for none)
        (WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, None, ""),
        (WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, None, ": the session was unlocked"),
        (WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, BROADCAST_QUERY_DENY, ": the session was unlocked"),
        (WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 1, ": the PC resumed from sleep"),
        (WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 1, ": the PC resumed from sleep"),
    ]
    for i, (message, event, answer, ending) in enumerate(cases):
        with t.step(f"message {message:#x} {event}"):
            result = app.send(0, message, event, 0)
            if answer is not None:
                assert result == answer, result
            if ending:
                t.wait_until(lambda: notice(app).endswith(ending), ending, 5)
            else:
                assert notice(app) == ""
            t.keys(key_event(KEYS[i + 1]))  # the hook is in place after each
            app.expect_text(COUNT, str(i + 2))
    app.close()
    fields, _ = read_report(report)
    assert fields["Hook reinstalled"] == "3 times"
    assert fields["Key events missed by the hook"] == "0"


def test_a_stopped_test_has_no_hook_to_mend(t):
    """After Stop no hook is wanted: keys raw input sees are no missed keys,
    an unlock installs nothing, and Start brings the hook back as before."""
    app = t.start(EXE, TITLE)
    app.click(1001)
    app.expect(1001, enabled=False)
    t.keys(key_event(KEYS[0]))
    app.send(0, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0)
    time.sleep(1.0)  # past the watchdog's wait of 500 ms
    assert notice(app) == ""
    app.click(1000)
    t.keys(key_event(KEYS[1]))
    app.expect_text(COUNT, "1")
    assert notice(app) == ""
