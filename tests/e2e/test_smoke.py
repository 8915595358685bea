"""The harness on its own smoke-test dialog (tests/win/e2e_smoke.cpp): every
reading, action and check the real programs' tests use."""

from harness import Sheet, SC_MAXIMIZE, SC_RESTORE

EXE = "e2e_smoke.exe"
TITLE = "Harness Smoke Dialog"
STATUS, INPUT, CHANGE, LABEL, LAYOUT, CHOSEN, OPTION = 1001, 1002, 1003, 1004, 1005, 1006, 1007
PROGRESS, SLIDER, LCID, LOCK, COUNT = 1008, 1009, 1010, 1011, 1012

SHEET = Sheet("tests/win/smoke_sheet.bmp", bands={"idle": 0, "pressed": 30, "tested": 60})
KEY_A = (20, 5, 30, 20)  # left, top, width, height in the sheet
VK_A, SC_A = 0x41, 0x1E


def test_reads_every_kind_of_control(t):
    app = t.start(EXE, TITLE)
    app.expect(STATUS, text="", enabled=True, visible=True)
    assert app.text(LABEL) == "idle"
    assert app.selection(LAYOUT) == (0, "US")
    assert app.state(LAYOUT)["items"] == ["US", "UK", "KR", "JP"]
    assert app.checked(OPTION) == 1
    assert (app.position(PROGRESS), app.position(SLIDER)) == (30, 50)
    assert app.text(LCID) == "1033"
    assert app.focus() == STATUS
    app.close()


def test_clicks_and_choices_reach_the_dialog(t):
    app = t.start(EXE, TITLE)
    app.click(CHANGE)
    app.expect_text(LABEL, "clicked 1")
    app.expect_focus(CHANGE)              # a click gives the button the focus
    app.command(CHANGE)
    app.expect_text(LABEL, "clicked 2")
    app.click(OPTION)
    app.expect(OPTION, checked=0)
    app.choose(LAYOUT, "JP")
    app.expect(LAYOUT, selection=3, selection_text="JP")
    app.expect_text(CHOSEN, "layout JP")
    app.choose(LAYOUT, 1)
    app.expect_text(CHOSEN, "layout UK")
    app.set_text(INPUT, "typed")
    app.expect_text(INPUT, "typed")


def test_sendinput_keys_reach_the_hook_and_the_picture(t):
    app = t.start(EXE, TITLE)
    app.expect_key_look(SHEET, KEY_A, "idle")
    with t.step("hold A"):
        t.keys(f"{VK_A:#x}:{SC_A:#x}:d")
        app.expect_text(STATUS, "VK: 0x41  SC: 0x1E  Flags: 0x10")
        app.expect_key_look(SHEET, KEY_A, "pressed")
    with t.step("release A"):
        t.keys((VK_A, SC_A, "u"))
        app.expect_text(STATUS, "VK: 0x41  SC: 0x1E  Flags: 0x90")
        app.expect_key_look(SHEET, KEY_A, "tested")
    with t.step("keypad Enter, extended, in the same call as an unknown key"):
        t.keys("0xFF:0x7D", "0x0D:0x1C:e")
        app.expect_text(STATUS, "VK: 0x0D  SC: 0x1C  Flags: 0x91")
        app.expect_text(COUNT, "3")


def test_x_keys_reach_the_focused_window(t):
    app = t.start(EXE, TITLE)
    app.set_focus(INPUT)
    app.x_type("abc")
    app.expect_text(INPUT, "abc")
    app.expect_text(STATUS, "VK: 0x43  SC: 0x2E  Flags: 0x80")  # real hardware codes
    app.x_key("KP_Enter")
    app.expect_text(STATUS, "VK: 0x0D  SC: 0x1C  Flags: 0x81")
    app.x_key("Tab")
    app.expect_focus(CHANGE)


def test_locale_from_the_environment(t):
    app = t.start(EXE, TITLE, env={"LC_ALL": "zh_TW.UTF-8"})
    app.expect_text(LCID, "1028")


def test_window_commands_and_client_origin(t):
    app = t.start(EXE, TITLE)
    assert not app.maximized()
    x, y = app.client_origin()
    assert t.pixel(x + 5, y + 5) == SHEET_PIXEL_0
    assert t.x_screen(x + 5, y + 5, 1, 1)[0][0] == SHEET_PIXEL_0
    app.syscommand(SC_MAXIMIZE)
    app.expect_window(maximized=True)
    app.syscommand(SC_RESTORE)
    app.expect_window(maximized=False)


# Sheet pixel (0, 0) is (0, 0, 31) in 5 bits: blue 31 shows as 255.
SHEET_PIXEL_0 = (0, 0, 255)


def test_hook_watcher_sees_synthetic_lock_presses(t):
    app = t.start(EXE, TITLE)
    watch = t.watch_keys()
    app.click(LOCK)
    events = watch.wait_events(lambda ev: len([e for e in ev if e["vk"] == 0x14]) >= 4,
                               what="two Caps Lock presses")
    caps = [(e["event"], e["scan"], e["flags"]) for e in events if e["vk"] == 0x14]
    assert caps == [("down", 0x3A, 0x10), ("up", 0x3A, 0x90)] * 2, caps


def test_keyboard_and_mouse_reach_other_windows_after_close(t):
    app = t.start(EXE, TITLE)
    app.close()
    sink = t.key_sink()
    t.focus_x_window("wintest key sink")
    t.xdotool("key", "a")
    sink.wait_events(lambda ev: any(e["event"] == "down" and e["vk"] == VK_A for e in ev),
                     what="A from X")
    t.keys("0x42:0x30")
    sink.wait_events(lambda ev: any(e["event"] == "up" and e["vk"] == 0x42 for e in ev),
                     what="B from SendInput")
    t.mouse_move_to(200, 200)
    moves = sink.wait_events(lambda ev: any(e["event"] == "move" for e in ev), what="a pointer move")
    x, y = [(e["x"], e["y"]) for e in moves if e["event"] == "move"][-1]
    t.mouse_move(30, 40)
    sink.wait_events(lambda ev: any(e["event"] == "move" and (e["x"], e["y"]) == (x + 30, y + 40)
                                    for e in ev), what="a relative move of (30, 40)")
    t.wheel(2)
    t.wheel(-1)
    sink.wait_events(lambda ev: [e["delta"] for e in ev if e["event"] == "wheel"] == [120, 120, -120],
                     what="two wheel notches up and one down")
    t.hold_button(1, 0.2)
    sink.wait_events(lambda ev: [(e["button"], e["down"]) for e in ev if e["event"] == "button"]
                     == [(1, True), (1, False)], what="left button held and released")



def test_x_mouse_reaches_directinput(t):
    mouse = t.dinput_mouse()
    t.focus_x_window("wintest dinput mouse")
    t.mouse_move_to(260, 200)
    seen = mouse.settle()

    def motion(ev):
        return tuple(sum(e[axis] for e in ev[seen:]) for axis in "xyz")

    def button_changes(ev):
        masks = [0]
        for e in ev[seen:]:
            if e["buttons"] != masks[-1]:
                masks.append(e["buttons"])
        return masks[1:]
    t.mouse_move(30, 40)
    mouse.wait_events(lambda ev: motion(ev) == (30, 40, 0), what="lX 30, lY 40 in all")
    t.wheel(2)
    t.wheel(-1)
    mouse.wait_events(lambda ev: motion(ev) == (30, 40, 120), what="lZ +240 and -120 in all")
    t.hold_button(1, 0.2)
    mouse.wait_events(lambda ev: button_changes(ev) == [1, 0], what="rgbButtons[0] held, then released")


def test_caption_buttons_have_their_font(t):
    # The title bars' minimise, maximise and close buttons are Marlett glyphs.
    assert t.wintest("font", "Marlett")["found"] is True
    assert t.wintest("font", "No Such Family 42")["found"] is False
