"""Taplore, the keyboard tester, end to end: the real program under Wine,
driven by injected (SendInput) and real X keys, read through its controls and
the pixels of its keyboard picture."""

import os
import time

from harness import REPO_ROOT, SC_MINIMIZE, SC_RESTORE, Sheet

EXE = "Taplore.exe"
TITLE = "Ostrel Taplore V1.4 by Brannoc"
ABOUT_TITLE = "关于 Taplore"
START, STOP, STATUS, LAYOUT, COUNT = 1000, 1001, 1002, 1005, 1006
AUTO_LAYOUT, CTRL_SPACE, SOUND = 1007, 1008, 1009
ABOUT_COMMAND = 16
IDOK = 1

SHEETS = {name: Sheet(f"resources/taplore/sheet_{name.lower()}.bmp") for name in ("US", "UK", "KR", "JP")}
US = SHEETS["US"]

# Keys as (vk, scan, rectangle on the sheet in the layout where the key shows).
KEY_A = (0x41, 0x1E, (84, 180, 34, 34))
KEY_B = (0x42, 0x30)
KEY_ENTER = (0x0D, 0x1C, (496, 145, 53, 69))
KEY_ENTER_SECOND = (469, 180, 34, 34)        # the US Enter's lower rectangle
KEY_ISO = (0xE2, 0x56, (67, 215, 34, 34))    # UK only, left of Z
KEY_MUHENKAN = (0xEB, 0x7B, (160, 250, 46, 34))  # JP only (Ro's place is ABNT2's too)
KEY_HANJA = (0xE9, 0x71, (142, 250, 34, 34))  # KR only
LEFT_CTRL = (0xA2, 0x1D)
SPACE = (0x20, 0x39)
CAPS_LOCK, NUM_LOCK = 0x14, 0x90
LEFT_SHIFT_VK, LEFT_CTRL_VK = 0xA0, 0xA2
INJECTED, EXTENDED, UP = 0x10, 0x01, 0x80
WM_QUERYENDSESSION, WM_POWERBROADCAST = 0x0011, 0x0218
PBT_APMQUERYSUSPEND, PBT_APMRESUMESUSPEND, BROADCAST_QUERY_DENY = 0, 7, 0x424D5144

SIMPLIFIED = {START: "开 始", STOP: "停 止", AUTO_LAYOUT: "自动切换Layout",
              CTRL_SPACE: "Ctrl+Space重新开始测试", SOUND: "音效"}
TRADITIONAL = {START: "開 始", STOP: "停 止", AUTO_LAYOUT: "自動切換Layout",
               CTRL_SPACE: "Ctrl+Space重新開始測試", SOUND: "音效"}


def press(t, key, how=""):
    """One injected key: down and up, or only "d" / "u"."""
    vk, scan = key[0], key[1]
    t.keys(f"{vk:#x}:{scan:#x}" + (f":{how}" if how else ""))


def status(vk, scan, flags):
    return f"VK: 0x{vk:02X}  SC: 0x{scan:02X}  Flags: 0x{flags:02X}"


def synthetic(events):
    """The program's own keybd_event presses among the recorded events: (event, vk)."""
    return [(e["event"], e["vk"]) for e in events if e["scan"] == 0 and e["flags"] & INJECTED]


def test_window_as_it_opens(t):
    app = t.start(EXE, TITLE)
    assert app.window()["title"] == TITLE
    app.expect(LAYOUT, selection=0, selection_text="US")
    assert app.state(LAYOUT)["items"] == ["US", "UK", "KR", "JP"]
    for option in (AUTO_LAYOUT, CTRL_SPACE, SOUND):
        assert app.checked(option) == 1, option
    assert app.text(STATUS) == ""
    assert app.text(COUNT) == "0"
    assert app.enabled(STOP) and app.enabled(START)
    for id, caption in SIMPLIFIED.items():
        assert app.text(id) == caption, (id, app.text(id))
    app.expect_key_look(US, KEY_A[2], "idle")
    t.screenshot("opened")
    with t.step("suspend and session end refused"):
        assert app.send(0, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND) == BROADCAST_QUERY_DENY
        assert app.send(0, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND) == 1
        assert app.send(0, WM_QUERYENDSESSION) == 0
    with t.step("the About item of the system menu"):
        app.syscommand(ABOUT_COMMAND + 5)  # the low four bits are the system's
        t.wintest("wait", ABOUT_TITLE, 10000)
        assert t.wintest("state", ABOUT_TITLE, 0)["text"] == ABOUT_TITLE
        assert not app.window()["enabled"]
        t.screenshot("about")
        t.wintest("click", ABOUT_TITLE, IDOK)
        t.wintest("gone", ABOUT_TITLE, 5000)
        t.wait_until(lambda: app.window()["enabled"], "the main window enabled again")
    app.close()


def test_a_key_from_pressed_to_tested(t):
    app = t.start(EXE, TITLE)
    vk, scan, rect = KEY_A
    # A repaint draws a held key in its tested look; the window's first
    # paints are over before the key goes down.
    app.expect_key_look(US, rect, "idle")
    time.sleep(0.5)
    with t.step("hold A"):
        press(t, KEY_A, "d")
        app.expect_text(STATUS, status(vk, scan, INJECTED))
        app.expect_text(COUNT, "1")
        app.expect_key_look(US, rect, "pressed")
    with t.step("release A"):
        press(t, KEY_A, "u")
        app.expect_text(STATUS, status(vk, scan, INJECTED | UP))
        app.expect_key_look(US, rect, "tested")
    with t.step("A again counts nothing"):
        press(t, KEY_A)
        app.expect_text(STATUS, status(vk, scan, INJECTED | UP))
        assert app.text(COUNT) == "1"
    with t.step("a real key through X"):
        # (The count is not read here: X may bring keys of its own along,
        # such as a lock key an earlier test left on.)
        app.x_key("a")
        app.expect_text(STATUS, status(vk, scan, UP))
    with t.step("Enter lights both of its rectangles"):
        counted = int(app.text(COUNT))
        press(t, KEY_ENTER)
        app.expect_text(COUNT, str(counted + 1))
        app.expect_key_look(US, KEY_ENTER_SECOND, "tested")
        app.expect_key_look(US, (496, 145, 53, 34), "tested")
    t.screenshot("tested")
    with t.step("a repaint keeps the tested keys"):
        app.syscommand(SC_MINIMIZE)
        app.expect_window(minimized=True)
        app.syscommand(SC_RESTORE)
        app.expect_window(minimized=False)
        app.expect_key_look(US, rect, "tested")
        app.expect_key_look(US, KEY_ENTER_SECOND, "tested")
    app.close()


def test_layout_follows_the_keys_and_the_combo(t):
    app = t.start(EXE, TITLE)
    press(t, KEY_A)
    app.expect_text(COUNT, "1")
    cases = [("UK", KEY_ISO), ("JP", KEY_MUHENKAN), ("KR", KEY_HANJA)]
    for layout, key in cases:
        with t.step(f"a key only {layout} has"):
            press(t, key)
            app.expect(LAYOUT, selection_text=layout)
            app.expect_key_look(SHEETS[layout], key[2], "tested")  # KR's after its 150 ms timer
            app.expect_key_look(SHEETS[layout], KEY_A[2], "tested")
    t.screenshot("kr")
    assert app.text(COUNT) == "4"
    with t.step("choosing JP in the combo box repaints with the JP sheet"):
        app.choose(LAYOUT, "JP")
        app.expect(LAYOUT, selection_text="JP")
        app.expect_key_look(SHEETS["JP"], KEY_MUHENKAN[2], "tested")
        app.expect_key_look(SHEETS["JP"], KEY_A[2], "tested")
    with t.step("US from the combo box: the keys only other layouts have are gone"):
        app.choose(LAYOUT, "US")
        app.expect_key_look(US, KEY_A[2], "tested")
        app.expect_key_look(US, KEY_ISO[2], "idle")  # tested, but US has no such key
    with t.step("with Auto Lang off a UK key leaves the layout alone"):
        app.click(AUTO_LAYOUT)
        app.expect(AUTO_LAYOUT, checked=0)
        press(t, KEY_ISO)
        app.expect_text(COUNT, "4")  # already tested
        press(t, KEY_A)
        app.expect_text(STATUS, status(KEY_A[0], KEY_A[1], INJECTED | UP))
        assert app.selection(LAYOUT) == (0, "US")
    app.close()


def test_ctrl_space_restarts_the_test(t):
    app = t.start(EXE, TITLE)
    gesture = [(LEFT_CTRL, "d"), (SPACE, "d"), (SPACE, "u"), (LEFT_CTRL, "u")]
    press(t, KEY_A)
    app.expect_text(COUNT, "1")
    with t.step("left Ctrl, Space, both released"):
        for key, how in gesture:
            press(t, key, how)
        app.expect_text(COUNT, "0")
        app.expect_key_look(US, KEY_A[2], "idle")
    with t.step("the same with Ctrl+Space Clear off counts the keys"):
        press(t, KEY_A)
        app.click(CTRL_SPACE)
        app.expect(CTRL_SPACE, checked=0)
        for key, how in gesture:
            press(t, key, how)
        app.expect_text(STATUS, status(LEFT_CTRL[0], LEFT_CTRL[1], INJECTED | UP))
        app.expect_text(COUNT, "3")
        app.expect_key_look(US, KEY_A[2], "tested")
    app.close()


def test_stop_and_start_again(t):
    app = t.start(EXE, TITLE)
    press(t, KEY_A)
    app.expect_text(COUNT, "1")
    with t.step("Stop"):
        app.click(STOP)
        app.expect(STOP, enabled=False)
        app.expect_key_look(US, KEY_A[2], "idle")
        assert app.text(COUNT) == "1"
    with t.step("stopped, keys go to the window like any other: the focus left Stop for the status line"):
        app.expect_focus(STATUS)
        press(t, KEY_B)
        press(t, KEY_A)
        app.expect_text(STATUS, "ba")  # typed over the selected status text
        t.screenshot("stopped")
        assert app.text(COUNT) == "1"
        app.expect_key_look(US, KEY_A[2], "idle")
    with t.step("Start again"):
        app.click(START)
        app.expect(STOP, enabled=True)
        app.expect_text(COUNT, "0")
        press(t, KEY_B)
        app.expect_text(STATUS, status(*KEY_B, INJECTED | UP))
        app.expect_text(COUNT, "1")
    with t.step("stopped again, the dialog's own keys work: Esc closes it"):
        app.click(STOP)
        app.expect(STOP, enabled=False)
        assert app.send(0, WM_QUERYENDSESSION) == 0
        focused = app.focus()
        assert focused not in (None, STOP), focused
        app.x_key("Tab")
        t.wait_until(lambda: app.focus() not in (None, focused), "Tab moving the focus on")
        app.x_key("Escape")
        app.expect_exit()


def test_traditional_captions_under_the_taiwan_locale(t):
    app = t.start(EXE, TITLE, env={"LC_ALL": "zh_TW.UTF-8"})
    for id, caption in TRADITIONAL.items():
        app.expect_text(id, caption)
    t.screenshot("traditional")
    app.close()


def test_lock_keys_put_back_on_stop_and_on_close(t):
    # Wine keeps its lock states in step with the X server's: a lock key
    # changes state for the tester only when it comes through X, and the
    # tester's own synthetic presses last only until the next key event. So
    # the presses are pressed through X, and what the tester puts back is
    # observed as the synthetic events a second hook records.
    def locks_seen(vk):
        return lambda ev: ("up", vk) in [(e["event"], e["vk"]) for e in ev if e["scan"] != 0]

    with t.step("Caps Lock pressed once, then Stop"):
        app = t.start(EXE, TITLE)
        watch = t.watch_keys(30000)
        app.x_key("Caps_Lock")
        watch.wait_events(locks_seen(CAPS_LOCK), what="the Caps Lock press through X")
        app.click(STOP)
        watch.wait_events(lambda ev: synthetic(ev) == [("down", CAPS_LOCK), ("up", CAPS_LOCK)],
                          what="one synthetic Caps Lock press and release")
        caps = [e["flags"] for e in watch.events if e["scan"] == 0]
        assert caps == [INJECTED | EXTENDED, INJECTED | EXTENDED | UP], caps
    with t.step("closing after the stop presses no lock key"):
        app.close()
        watch.wait_events(lambda ev: synthetic(ev)[2:] == [("up", LEFT_SHIFT_VK), ("up", LEFT_CTRL_VK)],
                          what="only the releases of left Shift and left Ctrl")
        watch.close()
        t.xdotool("key", "Caps_Lock")  # the X server's Caps Lock off again
    with t.step("Num Lock pressed once, then the window closed during the test"):
        app = t.start(EXE, TITLE)
        watch = t.watch_keys(30000)
        app.x_key("Num_Lock")
        watch.wait_events(locks_seen(NUM_LOCK), what="the Num Lock press through X")
        app.close()
        watch.wait_events(lambda ev: synthetic(ev) == [("down", NUM_LOCK), ("up", NUM_LOCK),
                                                       ("up", LEFT_SHIFT_VK), ("up", LEFT_CTRL_VK)],
                          what="Num Lock put back, then left Shift and left Ctrl released")
        t.xdotool("key", "Num_Lock")
    with t.step("pressed twice: nothing to put back"):
        app = t.start(EXE, TITLE)
        watch = t.watch_keys(30000)
        # The lamps read the lock state as the hook sees each event; a second
        # press hard on the first can still find the old state there, so the
        # presses come a moment apart, as a person's do.
        for presses in (2, 4):
            app.x_key("Caps_Lock")
            watch.wait_events(lambda ev: len([e for e in ev if e["vk"] == CAPS_LOCK]) == presses,
                              what="Caps Lock through X")
            time.sleep(0.3)
        app.click(STOP)
        app.expect(STOP, enabled=False)
        app.close()
        watch.wait_events(lambda ev: synthetic(ev) == [("up", LEFT_SHIFT_VK), ("up", LEFT_CTRL_VK)],
                          what="only the releases of left Shift and left Ctrl")


def test_keys_reach_other_windows_when_the_tester_lets_go(t):
    app = t.start(EXE, TITLE)
    sink = t.key_sink(60000)  # opened second, so it lies over the tester's window

    def sink_keys():
        return [(e["event"], e["vk"]) for e in sink.events if e["event"] in ("down", "up")]

    def x_key_at_sink(keysym):
        # Wine hands X keys to its foreground window; a click makes the sink
        # that, as it would on a desktop, once the tester's window (which a
        # button click brings to the front) is out of the way.
        if app.running():
            app.syscommand(SC_MINIMIZE)
            app.expect_window(minimized=True)
        t.mouse_move_to(260, 200)
        t.xdotool("click", "1")
        t.focus_x_window("wintest key sink")
        t.xdotool("key", keysym)

    with t.step("swallowed while the test runs"):
        x_key_at_sink("a")
        app.expect_text(STATUS, status(KEY_A[0], KEY_A[1], UP))
        sink._drain(0.5)
        assert sink_keys() == []
    with t.step("they arrive after Stop"):
        app.click(STOP)
        app.expect(STOP, enabled=False)
        x_key_at_sink("b")
        sink.wait_events(lambda ev: ("up", KEY_B[0]) in sink_keys(), what="B at the sink")
        assert app.text(STATUS) == status(KEY_A[0], KEY_A[1], UP)
    with t.step("Start again swallows, closing lets go for good"):
        app.click(START)
        app.expect(STOP, enabled=True)
        x_key_at_sink("c")
        app.expect_text(STATUS, status(0x43, 0x2E, UP))
        app.close()
        x_key_at_sink("d")
        sink.wait_events(lambda ev: ("up", 0x44) in sink_keys(), what="D at the sink")
        assert ("down", 0x43) not in sink_keys()


CAPS_LAMP = (732, 77, 15, 13)  # the Caps Lock lamp: idle band off, pressed band on


def test_fast_lock_presses_put_back_and_shown_right(t):
    # Presses through X, 5 ms apart: faster than the hook's own readings of
    # the lock state can follow. The lamp must still end up true without a
    # further key event, and Stop must put back only what really changed.
    cases = [(2, "idle", []), (3, "pressed", [("down", CAPS_LOCK), ("up", CAPS_LOCK)])]
    for presses, lamp, put_back in cases:
        with t.step(f"{presses} Caps Lock presses 5 ms apart, then Stop"):
            app = t.start(EXE, TITLE)
            app.expect_key_look(US, CAPS_LAMP, "idle")  # Caps Lock off at the start
            watch = t.watch_keys(30000)
            app.x_focus()
            t.xdotool("key", "--delay", "5", *["Caps_Lock"] * presses)
            watch.wait_events(lambda ev: len([e for e in ev if e["vk"] == CAPS_LOCK]) >= 2 * presses,
                              what="the Caps Lock presses through X")
            app.expect_key_look(US, CAPS_LAMP, lamp)
            app.click(STOP)
            app.expect(STOP, enabled=False)
            watch.settle()
            assert synthetic(watch.events) == put_back, synthetic(watch.events)
            app.close()
            watch.close()
            if presses % 2:
                t.xdotool("key", "Caps_Lock")  # the X server's Caps Lock off again


def test_what_the_hook_lets_through_to_another_window(t):
    app = t.start(EXE, TITLE)
    sink = t.key_sink(60000)  # opened second, so it lies over the tester's window
    # Wine hands input to its foreground window: a click makes the sink that,
    # once the tester's window is out of the way.
    app.syscommand(SC_MINIMIZE)
    app.expect_window(minimized=True)
    t.mouse_move_to(260, 200)
    t.xdotool("click", "1")

    def sink_keys(since):
        return [(e["event"], e["vk"]) for e in sink.events[since:] if e["event"] in ("down", "up")]

    def send(key, last_status):
        since = sink.settle()
        t.keys(key)
        app.expect_text(STATUS, last_status)  # the hook has seen the key's release
        sink.settle()
        return sink_keys(since)

    caps, alt, a = (CAPS_LOCK, 0x3A), (0xA4, 0x38), KEY_A
    running = [
        ("Caps Lock: press and release", caps, [("down", CAPS_LOCK), ("up", CAPS_LOCK)]),
        # A window's key messages name the Alt keys VK_MENU (0x12).
        ("left Alt: the release only", alt, [("up", 0x12)]),
        ("a letter: nothing", a, []),
    ]
    for what, key, reaching in running:
        with t.step(f"while the test runs, {what}"):
            assert send(key, status(key[0], key[1], INJECTED | UP)) == reaching
    with t.step("after Stop the letter reaches the window"):
        app.click(STOP)
        app.expect(STOP, enabled=False)
        since = sink.settle()
        t.keys(a)
        sink.wait_events(lambda ev: sink_keys(since) == [("down", a[0]), ("up", a[0])],
                         what="A at the sink")
    app.close()


def test_key_sounds_with_an_output_device(t):
    # An ALSA null sink gives Wine one sound output device on this machine:
    # the sound thread opens it, and every key-down hands it a clip.
    env = {"ALSA_CONFIG_PATH": os.path.join(REPO_ROOT, "bench", "alsa-null.conf")}
    app = t.start(EXE, TITLE, env=env)
    keys = [f"{vk:#x}:{scan:#x}" for vk, scan in ((0x41, 0x1E), (0x42, 0x30), (0x43, 0x2E), (0x44, 0x20))]
    for sound, counted in ((1, "4"), (0, "4"), (1, "4")):
        with t.step(f"a quick run of keys with the sound option {'on' if sound else 'off'}"):
            if app.checked(SOUND) != sound:
                app.click(SOUND)
                app.expect(SOUND, checked=sound)
            t.keys(*(keys * 20))
            app.expect_text(STATUS, status(0x44, 0x20, INJECTED | UP))
            app.expect_text(COUNT, counted)
    app.close()
