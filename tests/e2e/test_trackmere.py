"""Trackmere, the mouse tester, under Wine: the window as it opens, motion,
resolution and angle, the wheel, the buttons, and starting, stopping and
closing during a run. The pointer moves by real X input (xdotool), which Wine's
DirectInput reads as relative counts while the window is in front."""

import os
import shutil
import time

from harness import BIN_DIR, SC_MAXIMIZE, SC_RESTORE, WM_CLOSE, Sheet

WS_TABSTOP = 0x00010000

EXE = "Trackmere.exe"
TITLE = "Trackmere V0.1"

START, STOP, EXIT, TEST1, STATUS = 1002, 1003, 2, 1000, 1001
UP_GAUGE, DOWN_GAUGE, UP_TEXT, DOWN_TEXT = 1004, 1005, 1006, 1007
SUM_X, SUM_Y, RES, CPI, CLEAR, DISTANCE, CPI_LABEL = 1013, 1014, 1015, 1016, 1017, 1019, 1020
MAX_X, MAX_Y, BALANCE_TEXT, SLIDER, ANGLE, ANGLE_LABEL, FIX, INCHES = (
    1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030)
PRESSED = [1031 + cell for cell in range(8)]
RELEASED = [1039 + cell for cell in range(8)]
MSGBOX_TEXT = 0xFFFF  # the text of a message box
READ_OUTS = [SUM_X, SUM_Y, MAX_X, MAX_Y, CPI, ANGLE, UP_TEXT, DOWN_TEXT, BALANCE_TEXT]

# A place on the window's empty background, far from every control and edge.
RESTING = (800, 600)


def start(t):
    app = t.start(EXE, TITLE)
    app.expect_window(maximized=True)
    # DirectInput delivers only while the window is in front: give it the X
    # focus too, which the previous test's window may still hold.
    app.x_focus()
    app.expect_window(foreground=True)
    t.mouse_move_to(*RESTING)
    # Wine takes in X motion while the window handles messages; give it time
    # to do so, or a run started at once would count this move.
    time.sleep(0.3)
    return app


def start_run(t, app):
    """Clicks Start and waits until the new sampling thread has reset every read-out."""
    for id in READ_OUTS:
        app.set_text(id, "-")  # so that the reset is seen
    app.click(START)
    for id in READ_OUTS:
        app.expect_text(id, "0")
    app.expect(STOP, enabled=True)


def expect_counts(app, x, y, max_x, max_y):
    app.expect_text(SUM_X, str(x))
    app.expect_text(SUM_Y, str(y))
    app.expect_text(MAX_X, str(max_x))
    app.expect_text(MAX_Y, str(max_y))


def test_window_as_it_opens(t):
    app = t.start(EXE, TITLE)
    app.expect_window(maximized=True)
    app.expect_focus(START)
    app.expect(START, enabled=True, text="&Start")
    app.expect(STOP, enabled=False, text="S&top")
    app.expect(EXIT, enabled=True, text="&Exit")
    app.expect(TEST1, visible=False)
    app.expect(RES, checked=0, enabled=True)
    app.expect(CLEAR, checked=1, enabled=True)
    app.expect(FIX, checked=1, enabled=False)
    distance = app.state(DISTANCE)
    assert distance["enabled"] is False
    assert distance["selection_text"] == "1"
    assert distance["items"] == [str(n) for n in range(1, 10)]
    for id in (CPI_LABEL, CPI, ANGLE_LABEL, ANGLE):
        app.expect(id, visible=False)
    assert app.text(CPI) == "" and app.text(ANGLE) == ""
    app.expect(INCHES, enabled=True, visible=True)
    for id in (SUM_X, SUM_Y, MAX_X, MAX_Y, UP_TEXT, DOWN_TEXT, BALANCE_TEXT):
        app.expect_text(id, "0")
    for gauge in (UP_GAUGE, DOWN_GAUGE):
        app.expect(gauge, position=0, min=0, max=100)
    app.expect(SLIDER, position=50, min=0, max=100)
    for cell in range(8):
        app.expect(RELEASED[cell], visible=True)
        app.expect(PRESSED[cell], visible=False)
    app.expect(STATUS, text="", visible=True)
    t.screenshot("opened")


def test_relative_motion_gives_sums_and_extremes(t):
    app = start(t)
    start_run(t, app)
    steps = [  # (dx, dy) -> sums and extremes
        ((30, 40), (30, 40, 30, 40)),
        ((-50, -10), (-20, 30, 30, 40)),
        ((-40, 0), (-60, 30, -60, 40)),
        ((0, -100), (-60, -70, -60, -70)),
    ]
    for (dx, dy), want in steps:
        with t.step(f"move {dx}, {dy}"):
            t.mouse_move(dx, dy)
            expect_counts(app, *want)
    # RES is off: no resolution or angle was computed
    assert app.text(CPI) == "0" and app.text(ANGLE) == "0"
    t.screenshot("trace")


def test_res_with_a_distance_gives_cpi_and_angle(t):
    app = start(t)
    with t.step("RES on shows the read-outs and enables the options"):
        app.click(RES)
        for id in (CPI_LABEL, CPI, ANGLE_LABEL, ANGLE):
            app.expect(id, visible=True)
        for id in (FIX, DISTANCE, INCHES):
            app.expect(id, enabled=True)
        app.expect_focus(START)
    for name, act in [("a click on Fix", lambda: app.click(FIX)),
                      ("a new distance", lambda: app.choose(DISTANCE, "2"))]:
        with t.step(f"{name} moves the focus to Start"):
            app.set_focus(CLEAR)
            app.expect_focus(CLEAR)
            act()
            app.expect_focus(START)
    if app.checked(FIX) != 1:
        app.click(FIX)  # checked again, so that Start puts the pointer in place
    with t.step("Start with RES and Fix puts the pointer at (110, 120)"):
        start_run(t, app)
        location = t.xdotool("getmouselocation", "--shell")
        assert "X=110\n" in location and "Y=120\n" in location, location
    for (dx, dy), cpi, angle in [((300, 400), 250, 307), ((-100, -100), 180, 304)]:
        with t.step(f"move {dx}, {dy}"):
            t.mouse_move(dx, dy)
            app.expect_text(CPI, str(cpi))
            app.expect_text(ANGLE, str(angle))
    t.screenshot("resolution")
    with t.step("RES off hides them again, keeping their texts"):
        app.click(STOP)
        app.click(RES)
        for id in (CPI_LABEL, CPI, ANGLE_LABEL, ANGLE):
            app.expect(id, visible=False)
        for id in (FIX, DISTANCE, INCHES):
            app.expect(id, enabled=False)
        assert app.text(CPI) == "180"


def test_wheel_counters_gauges_and_slider(t):
    app = start(t)
    start_run(t, app)
    with t.step("two notches up"):
        t.wheel(2)
        app.expect_text(UP_TEXT, "2")
        app.expect(UP_GAUGE, position=2)
        app.expect_text(BALANCE_TEXT, "2")
        app.expect(SLIDER, position=48)
    with t.step("three notches down"):
        t.wheel(-3)
        app.expect_text(DOWN_TEXT, "3")
        app.expect(DOWN_GAUGE, position=3)
        app.expect_text(BALANCE_TEXT, "-1")
        app.expect(SLIDER, position=51)
    assert app.text(UP_TEXT) == "2"


def test_held_button_swaps_its_images(t):
    app = start(t)
    start_run(t, app)
    # X button -> cell of the row (L, M, R, ...) and the pressed tile's colour
    for x_button, cell, colour in [(1, 0, (153, 204, 255)), (2, 1, (204, 153, 255)), (3, 2, (153, 102, 255))]:
        with t.step(f"hold X button {x_button}"):
            t.xdotool("mousedown", str(x_button))
            try:
                app.expect(PRESSED[cell], visible=True)
                app.expect(RELEASED[cell], visible=False)
                x, y, _, _ = app.state(PRESSED[cell])["rect"]
                t.wait_until(lambda: t.pixel(x + 1, y + 1) == colour, f"the pressed tile of cell {cell}",
                             detail=lambda: f"pixel {t.pixel(x + 1, y + 1)}")
                if x_button == 1:
                    t.screenshot("left_held")
            finally:
                t.xdotool("mouseup", str(x_button))
            app.expect(RELEASED[cell], visible=True)
            app.expect(PRESSED[cell], visible=False)
            t.wait_until(lambda: t.pixel(x + 1, y + 1) == (192, 192, 192), f"the released tile of cell {cell}",
                         detail=lambda: f"pixel {t.pixel(x + 1, y + 1)}")


def test_stop_keeps_the_values_and_start_resets_them(t):
    app = start(t)
    start_run(t, app)
    t.mouse_move(25, 15)
    t.wheel(1)
    expect_counts(app, 25, 15, 25, 15)
    app.expect_text(UP_TEXT, "1")
    with t.step("Stop"):
        app.click(STOP)
        app.expect(STOP, enabled=False)
        app.expect(RES, enabled=True)
        for id in (FIX, DISTANCE, INCHES):
            app.expect(id, enabled=False)  # RES is off
        t.mouse_move(10, 10)
        expect_counts(app, 25, 15, 25, 15)  # no more samples, values kept
        app.expect_text(UP_TEXT, "1")
    with t.step("Stop then Start at once"):
        app.click(START)
        app.click(STOP)
        app.click(START)
        for id in READ_OUTS:
            app.expect_text(id, "0")
        app.expect(UP_GAUGE, position=0)
        app.expect(SLIDER, position=50)
        for id in (RES, FIX, DISTANCE, INCHES):
            app.expect(id, enabled=False)
        t.mouse_move(-7, 3)
        expect_counts(app, -7, 3, -7, 3)


def test_start_during_a_run_starts_again_from_zero(t):
    app = start(t)
    start_run(t, app)
    t.mouse_move(40, 0)
    app.expect_text(SUM_X, "40")
    start_run(t, app)
    t.mouse_move(0, 12)
    expect_counts(app, 0, 12, 0, 12)
    assert app.running()


def test_every_way_of_closing_ends_the_run_first(t):
    ways = [
        ("Exit", lambda app: app.click(EXIT)),
        ("Esc", lambda app: app.x_key("Escape")),
        ("close box", lambda app: app.post(0, WM_CLOSE)),
        ("Enter on a check box", lambda app: (app.set_focus(CLEAR), app.x_key("Return"))),
    ]
    for name, close in ways:
        with t.step(name):
            app = start(t)
            start_run(t, app)
            t.mouse_move(5, 5)
            app.expect_text(SUM_X, "5")
            close(app)
            app.expect_exit()


def test_window_behind_takes_no_counts_and_the_run_resumes_in_front(t):
    app = start(t)
    start_run(t, app)
    t.mouse_move(10, 0)
    app.expect_text(SUM_X, "10")
    sink = t.key_sink(20000)
    t.wait_until(lambda: t.wintest("find", "wintest key sink", check=False).get("ok"), "the other window")
    t.wintest("activate", "wintest key sink")
    t.mouse_move_to(250, 200)  # over the other window
    t.mouse_move(20, 0)
    sink.wait_events(lambda events: any(e.get("event") == "move" for e in events),
                     what="motion in the other window")
    assert app.text(SUM_X) == "10"
    with t.step("back in front"):
        sink.close()
        t.wintest("activate", TITLE)
        t.mouse_move_to(*RESTING)

        def counts_again():
            t.mouse_move(1, 0)
            return app.text(SUM_X) != "10"
        t.wait_until(counts_again, "counts again after the window came back", timeout=10)


def test_about_box_from_the_system_menu(t):
    app = start(t)
    app.syscommand(16)
    about = t.wintest("wait", "About Trackmere", 5000)
    assert about["ok"]
    state = t.wintest("state", "About Trackmere", 1021)
    assert state["text"] == "Trackmere V0.1"
    assert t.wintest("state", "About Trackmere", 1022)["text"] == "Copyright (C) Lumivex"
    t.screenshot("about")
    t.wintest("close", "About Trackmere")
    t.wintest("gone", "About Trackmere", 5000)
    app.expect(START, enabled=True)


def test_restore_and_maximise_again(t):
    app = start(t)
    app.syscommand(SC_RESTORE)
    app.expect_window(maximized=False)
    app.syscommand(SC_MAXIMIZE)
    app.expect_window(maximized=True)


def test_enter_after_res_starts_a_run(t):
    app = start(t)
    app.click(RES)
    app.expect_focus(START)
    app.x_key("Return")
    app.expect(STOP, enabled=True)
    for id in (RES, FIX, DISTANCE, INCHES):
        app.expect(id, enabled=False)
    assert app.running()


def test_clear_decides_whether_start_wipes_the_trace(t):
    app = start(t)
    on_trace = (RESTING[0], RESTING[1] + 50)
    background = t.pixel(RESTING[0] + 40, RESTING[1] + 50)
    for clear, kept in [(0, True), (1, False)]:
        with t.step(f"Clear {clear}"):
            if app.checked(CLEAR) != clear:
                app.click(CLEAR)
            t.mouse_move_to(*RESTING)
            time.sleep(0.3)
            start_run(t, app)
            t.mouse_move(0, 100)
            app.expect_text(SUM_Y, "100")
            t.wait_until(lambda: t.pixel(*on_trace) == (0, 0, 0), "the trace under the pointer's path",
                         detail=lambda: f"pixel {t.pixel(*on_trace)}")
            app.click(STOP)
            t.mouse_move_to(RESTING[0] + 200, RESTING[1])
            time.sleep(0.3)
            start_run(t, app)
            want = (0, 0, 0) if kept else background
            t.wait_until(lambda: t.pixel(*on_trace) == want, f"the old trace {'kept' if kept else 'wiped'}",
                         detail=lambda: f"pixel {t.pixel(*on_trace)}")
            app.click(STOP)
    t.screenshot("clear")


def test_directinput_set_up_failure_disables_start(t):
    # A dinput8.dll of the tests' own, next to a copy of the program, refuses
    # one set-up step; Wine is told to prefer it to its own.
    folder = os.path.join(BIN_DIR, "..", "failing-dinput8")
    exe = os.path.abspath(os.path.join(folder, EXE))
    shutil.copyfile(os.path.join(BIN_DIR, EXE), exe)
    for step, text in [(1, "Call DirectInputCreate() Fail"), (2, "Call CreateDevice() Fail"),
                       (3, "Call SetDataFormat() Fail"), (4, "Call SetCooperativeLevel() Fail")]:
        with t.step(f"step {step} refused"):
            env = {"WINEDLLOVERRIDES": "mscoree,mshtml=;dinput8=n", "FAILING_DINPUT8_STEP": str(step)}
            app = t.start(exe, "Trackmere", env=env)  # the message box comes first
            box = app.window()
            assert box["title"] == "Trackmere", box
            app.expect_text(MSGBOX_TEXT, text)
            if step == 1:
                t.screenshot("set_up_failure")
            app.click(1)  # OK
            app.title = TITLE
            app.expect_window(maximized=True)
            app.expect(START, enabled=False)
            app.expect_focus(EXIT)
            app.expect(RES, enabled=True)
            app.close()



# The widest text each read-out shows in ordinary use.
WIDEST = [
    (SUM_X, "-99999"), (SUM_Y, "-99999"), (MAX_X, "-99999"), (MAX_Y, "-99999"),
    (CPI, "99999"), (ANGLE, "360"), (UP_TEXT, "99999"), (DOWN_TEXT, "99999"), (BALANCE_TEXT, "-9999"),
]


def ink_columns(t, rect):
    """Columns of a label's rectangle that hold any pixel other than its
    background (its most common colour)."""
    x, y, w, h = rect
    rows = t.screen(x, y, w, h)
    counts = {}
    for row in rows:
        for px in row:
            counts[px] = counts.get(px, 0) + 1
    background = max(counts, key=counts.get)
    return [col for col in range(w) if any(row[col] != background for row in rows)]


def test_read_outs_hold_their_widest_values(t):
    """A centred label clips a text wider than itself on both sides, so that
    "-1600" loses its minus sign: each read-out drawn with its widest value
    keeps a clear column at both edges, in the control's own font."""
    app = t.start(EXE, TITLE)
    app.click(RES)  # shows the resolution and angle
    for id, text in WIDEST:
        app.set_text(id, text)
    app.idle()
    clipped = []
    for id, text in WIDEST:
        rect = app.state(id)["rect"]
        ink = ink_columns(t, rect)
        t.log(f"{id} {text!r}: ink in columns {ink[:1]}..{ink[-1:]} of {rect[2]}")
        if not ink or ink[0] == 0 or ink[-1] == rect[2] - 1:
            clipped.append(f"{id} {text!r} (ink {ink[:1]}..{ink[-1:]} of {rect[2]} px)")
    t.screenshot("widest")
    assert not clipped, "clipped: " + "; ".join(clipped)


def test_tab_passes_over_the_balance_slider(t):
    """The slider only shows the balance: a keyboard user who could tab to it
    could move its thumb away from the number above it."""
    app = t.start(EXE, TITLE)
    assert not app.state(SLIDER)["style"] & WS_TABSTOP
    app.expect_focus(START)
    visited = []
    for _ in range(6):
        app.x_key("Tab")
        app.idle()
        visited.append(app.focus())
        if visited[-1] == START:
            break
    # the enabled, visible tab stops in template order, round to Start again
    assert visited == [EXIT, RES, CLEAR, START], visited


def button_image(bitmap):
    return Sheet(f"resources/trackmere/button_{bitmap}.bmp", bands={"shown": 0})


# The released picture of each cell, in cell order (L, M, R, 4, 5, 6, 7, 8).
RELEASED_BITMAPS = [141, 142, 143, 140, 144, 145, 146, 147]


def expect_cell_shows(t, app, control, bitmap):
    image = button_image(bitmap)
    w, h = image.bitmap.width, image.bitmap.height

    def shown():
        x, y, _, _ = app.state(control)["rect"]
        return image.mismatches(t.screen(x, y, w, h), (0, 0, w, h), "shown")
    t.wait_until(lambda: shown()[0] == 0, f"control {control} showing bitmap {bitmap}",
                 detail=lambda: "%d px differ, e.g. %s" % shown())


def test_each_cell_shows_its_own_picture(t):
    """A swapped line in the resource file would put another button's picture
    in a cell: the screen is compared with the bitmaps."""
    app = start(t)
    for cell, bitmap in enumerate(RELEASED_BITMAPS):
        with t.step(f"cell {cell} released"):
            expect_cell_shows(t, app, RELEASED[cell], bitmap)
    start_run(t, app)
    # X buttons 8 and 9 are the mouse's buttons 4 and 5 (rgbButtons 3 and 4)
    for x_button, cell in [(8, 3), (9, 4)]:
        with t.step(f"X button {x_button} held"):
            t.xdotool("mousedown", str(x_button))
            try:
                app.expect(PRESSED[cell], visible=True)
                expect_cell_shows(t, app, PRESSED[cell], 131 + cell)
            finally:
                t.xdotool("mouseup", str(x_button))
            app.expect(RELEASED[cell], visible=True)
            expect_cell_shows(t, app, RELEASED[cell], RELEASED_BITMAPS[cell])


def most_common(pixels):
    counts = {}
    for px in pixels:
        counts[px] = counts.get(px, 0) + 1
    return max(counts, key=counts.get)


def changed_rows(before, after):
    return {y for y in range(len(before)) if before[y] != after[y]}


def test_about_item_on_the_system_menu(t):
    """The system menu ends with a separator, "&Report rate..." and
    "&About Trackmere...", and choosing the last item opens the About box. A
    menu of another process cannot be read under Wine, so the items are found
    by their highlight: the rows that change as the selection moves up one
    item at a time, from the first item round to the last and on up. A
    separator is a line in the gap between two items."""
    app = start(t)
    x0, y0, _, _ = app.window()["rect"]
    area = (max(x0, 0), max(y0, 0), 400, 400)
    def drawn(before):
        """The area once the menu, a window of its own drawn in its own
        time, has changed it from `before` and then stayed the same."""
        shot = [None]

        def settled():
            previous, shot[0] = shot[0], t.x_screen(*area)
            return shot[0] != before and shot[0] == previous
        t.wait_until(settled, "the menu drawn")
        return shot[0]

    plain = t.x_screen(*area)
    app.x_key("alt+space")
    shots = [drawn(plain)]  # the first item lit, then the last, and so on up
    for _ in range(3):
        app.x_key("Up")
        shots.append(drawn(shots[-1]))
    t.screenshot("system_menu")
    items, seen = [], set()  # rows of the last item, the one above it, the one above that
    for before, after in zip(shots, shots[1:]):
        rows = sorted(changed_rows(before, after) - seen)
        if not items:  # Wine opens the menu with its first item lit: the last item is the lowest band
            rows = [y for y in rows if all(z in rows for z in range(y, rows[-1] + 1))]
        assert rows and rows[-1] - rows[0] + 1 == len(rows), f"the newly lit item spans rows {rows}"
        items.append((rows[0], rows[-1]))
        seen |= set(rows)
    for (first, last), shot, text in zip(items, shots[1:], ["About Trackmere...", "Report rate..."]):
        with t.step(f"the item {text!r}"):
            rows = shot[first:last + 1]
            others = shots[0][first:last + 1]
            columns = [x for x in range(area[2]) if any(a[x] != b[x] for a, b in zip(rows, others))]
            highlight = most_common([px for row in rows for px in row[columns[0]:columns[-1] + 1]])
            ink = [x for x in range(columns[0] + 1, columns[-1]) if any(row[x] != highlight for row in rows)]
            width = ink[-1] - ink[0] + 1 if ink else 0
            want = t.wintest("menutext", text)["width"]
            t.log(f"item in rows {first}..{last}: text {width} px wide, {text!r} {want} px in the menu font")
            assert abs(width - want) <= 3, f"the item's text is {width} px wide, {text!r} {want} px"
    with t.step("a separator above the two"):
        assert items[0][0] == items[1][1] + 1, f"rows {items[:2]}: the two items are not neighbours"
        gap = shots[0][items[2][1] + 1:items[1][0]]
        assert gap, "the items follow the one above them directly"
        background = most_common([px for row in gap for px in row[columns[0]:columns[-1] + 1]])
        assert any(sum(px != background for px in row[columns[0]:columns[-1] + 1]) > len(columns) // 2
                   for row in gap), "no line in the gap"
    with t.step("chosen from the menu"):
        app.x_key("Down", "Down", "Return")
        assert t.wintest("wait", "About Trackmere", 5000)["ok"]
        assert t.wintest("state", "About Trackmere", 1021)["text"] == "Trackmere V0.1"
        t.wintest("close", "About Trackmere")
        t.wintest("gone", "About Trackmere", 5000)


def test_large_negative_sums_show_whole(t):
    """A run that goes five digits to the left and up: every read-out shows
    its whole number, minus sign and all. The pointer is carried back with
    jumps (SetCursorPos), which DirectInput does not count."""
    app = start(t)
    app.click(RES)
    start_run(t, app)
    sweeps, dx, dy = 10, -1400, -1000
    for sweep in range(sweeps):
        t.wintest("cursor", 1500, 1100)
        t.mouse_move(dx, dy)
        app.expect_text(SUM_X, str((sweep + 1) * dx))
    t.wheel(3)
    t.wheel(-12)
    expect_counts(app, sweeps * dx, sweeps * dy, sweeps * dx, sweeps * dy)
    for id, text in [(CPI, "17204"), (ANGLE, "145"), (UP_TEXT, "3"), (DOWN_TEXT, "12"), (BALANCE_TEXT, "-9")]:
        app.expect_text(id, text)
    app.click(STOP)
    t.mouse_move_to(*RESTING)
    app.idle()
    t.screenshot("negative_sums")
    for id in (SUM_X, SUM_Y, MAX_X, MAX_Y, CPI):
        rect = app.state(id)["rect"]
        ink = ink_columns(t, rect)
        assert ink and ink[0] > 0 and ink[-1] < rect[2] - 1, f"{id} {app.text(id)!r} clipped: ink {ink}"


def test_a_burst_shows_every_count(t):
    """Motion and wheel notches as fast as X delivers them: the window ends
    on exactly what was sent, gauges and slider included, and a button held
    at the end shows pressed."""
    app = start(t)
    start_run(t, app)
    burst = []
    for i in range(300):
        burst += ["mousemove_relative", "--", "2", "1"]
        if i == 180:
            # A hand takes far longer than a poll to turn the wheel back: the
            # last notch up and the first down never share a read (they would
            # cancel in its lZ on a machine fast enough to send both in 1 ms).
            burst += ["sleep", "0.05"]
        if i % 6 == 0:
            burst += ["click", "4" if i < 180 else "5"]  # 30 up, then 20 down
    t.xdotool(*burst)
    t.xdotool("mousedown", "1")
    try:
        expect_counts(app, 600, 300, 600, 300)
        for id, text in [(UP_TEXT, "30"), (DOWN_TEXT, "20"), (BALANCE_TEXT, "10")]:
            app.expect_text(id, text)
        app.expect(UP_GAUGE, position=30)
        app.expect(DOWN_GAUGE, position=20)
        app.expect(SLIDER, position=40)
        app.expect(PRESSED[0], visible=True)
        app.expect(RELEASED[0], visible=False)
    finally:
        t.xdotool("mouseup", "1")
    app.expect(RELEASED[0], visible=True)
