"""Taplore's key timing end to end: the "Key timing" window opened from the
system menu, chatter and rollover from real X keys (which arrive without the
injected flag), the red chatter frame on the keyboard picture, and the report
through "Copy report", "Save report..." and /report.

Timing under a loaded machine: the gaps the program measures are those between
its hook calls, not those xdotool slept. The chatter case therefore raises the
threshold to 200 ms for an 8 ms gap, and the case that must not chatter leaves
1.5 s between release and press; the log records the gaps that arrived."""

import os
import re
import shutil
import subprocess
import time

from harness import App, Failure, Sheet

EXE = "Taplore.exe"
TITLE = "Ostrel Taplore V1.4 by Brannoc"
TIMING_TITLE = "Key timing"
KEY_TIMING_COMMAND = 0x0020
START, STOP, STATUS, COUNT, LAYOUT = 1000, 1001, 1002, 1006, 1005
THRESHOLD, HELD_NOW, MOST_HELD, IGNORED = 1101, 1104, 1106, 1108
LIST, COPY, SAVE, RESET = 1109, 1110, 1111, 1112
IDOK = 1

US = Sheet("resources/taplore/sheet_us.bmp")
JP = Sheet("resources/taplore/sheet_jp.bmp")
RECT_A = (84, 180, 34, 34)      # the same in every layout
RECT_S = (119, 180, 34, 34)
RED = (255, 0, 0)

TABLE_HEADER = "Key,Presses,Chatter,Shortest gap ms,Median hold ms,Longest hold ms,Phantom releases"
HEAD_LINES = [r"Taplore key report", r"Date: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d", r"Layout: (US|UK|KR|JP)",
              r"Chatter threshold: \d+ ms", r"Keys tested: \d+ of \d+", r"Untested keys: .*",
              r"Chattering keys: \d+", r"Most keys held at once: \d+( \(.+\))?", r"Phantom releases: \d+",
              r"Injected events ignored: \d+", r"Verdict: (PASS|FAIL \(.+\))", r"Profile: .+", r"Unit: .*",
              r"Judged layout: (US|UK|KR|JP|BR) \((set|followed)\)",
              r"Report rate: (\d+ Hz \(from \d+ gaps\)|unclear \(from \d+ gaps(; reports every \d+\.\d ms)?\)|"
              r"not enough key events \(\d+ of \d+ gaps\))",
              r"Chord split: (no chords|no \(\d+ chords?, none split by the board\)|"
              r"yes \(\d+ of \d+ chords? over two reports or more\)|not judged \(\d+ chords?, no report rate\))",
              r"Expected rate: (none|\d+ Hz( \(not judged: (rate unclear|not enough key events)\))?)",
              r"Hook reinstalled: \d+ times", r"Key events missed by the hook: \d+", r""]
ROW = re.compile(r"^[^,]+,\d+,\d+,(\d+\.\d)?,(\d+\.\d)?,(\d+\.\d)?,\d+$")


def open_timing_window(t, app):
    """The window through its system-menu command; an App bound to it (closed
    with its owner)."""
    app.syscommand(KEY_TIMING_COMMAND)
    answer = t.wintest("wait", TIMING_TITLE, 10000, check=False, timeout=15)
    if not answer.get("ok"):
        raise Failure("the Key timing window did not open")
    window = App.__new__(App)
    window.t, window.exe, window.title = t, app.exe, TIMING_TITLE
    window.idle()
    return window


def focus_keyboard_window(t, app):
    """Makes the keyboard window the active one again by a click into it, as a
    user would: while a modal box of the program is up, or a box that takes
    text has the focus in the Key timing window, keys go to that window.
    (Wine without a window manager does not activate a window that only gets
    the X focus.)"""
    x, y = app.client_origin()
    t.xdotool("mousemove", str(x + 2), str(y + 2), "click", "1")
    app.expect_window(foreground=True)
    app.idle()
    app.x_focus()


def parse_report(text):
    """Checks the documented layout line by line; returns (fields, rows)."""
    assert text.endswith("\r\n"), "the report's lines end in CRLF"
    lines = text[:-2].split("\r\n")
    for pattern, line in zip(HEAD_LINES, lines):
        assert re.fullmatch(pattern, line), f"{line!r} does not match {pattern!r}"
    assert lines[len(HEAD_LINES)] == TABLE_HEADER, lines
    fields = dict(line.split(": ", 1) for line in lines[:len(HEAD_LINES) - 1] if ": " in line)
    rows = {}
    for line in lines[len(HEAD_LINES) + 1:]:
        assert ROW.match(line), f"table row {line!r}"
        name, *values = line.split(",")
        rows[name] = values
    return fields, rows


def set_threshold(window, ms):
    """Types the chatter threshold into its box and moves the focus on to the
    list, which applies it (WM_SETTEXT alone leaves it typed, not applied)."""
    window.set_focus(THRESHOLD)
    window.set_text(THRESHOLD, ms)
    window.set_focus(LIST)
    window.idle()


def copied_report(t, window):
    t.wintest("click", TIMING_TITLE, COPY)
    return t.wintest("clipboard")["text"]


def report_left_in_box(t, window):
    """The Copy command posted, so that the focus stays where it is (a box
    applies what was typed into it when the focus leaves it)."""
    window.command(COPY)
    window.idle()
    return t.wintest("clipboard")["text"]


def without_date(text):
    return re.sub(r"Date: [^\r]*", "Date:", text)


def frame_pixels(t, app, sheet, rect):
    """The middle pixel of each of the four frame edges, and the key's centre."""
    x, y, w, h = app.screen_rect(sheet, rect)
    points = [(x, y + h // 2), (x + 1, y + h // 2), (x + w - 1, y + h // 2), (x + w // 2, y),
              (x + w // 2, y + h - 2)]
    return [t.pixel(px, py) for px, py in points], t.pixel(x + w // 2 + 5, y + h // 2 + 5)


def expect_frame(t, app, sheet, rect, framed, what):
    def holds():
        edges, centre = frame_pixels(t, app, sheet, rect)
        return all(p == RED for p in edges) == framed and centre != RED
    t.wait_until(holds, what, detail=lambda: f"pixels {frame_pixels(t, app, sheet, rect)}")


def test_chatter_is_counted_and_framed_from_real_keys(t):
    app = t.start(EXE, TITLE)
    window = open_timing_window(t, app)
    with t.step("captions from the string table, title the same in every locale"):
        window.expect_text(COPY, "Copy report")  # English in the default locale
        window.expect_text(THRESHOLD, "30")
    with t.step("threshold 200 ms"):
        set_threshold(window, "200")
    with t.step("A pressed again 8 ms after its release, S 1.5 s after"):
        focus_keyboard_window(t, app)
        t.xdotool("keydown", "a", "sleep", "0.08", "keyup", "a", "sleep", "0.008",
                  "keydown", "a", "sleep", "0.08", "keyup", "a")
        t.xdotool("keydown", "s", "sleep", "0.08", "keyup", "s", "sleep", "1.5",
                  "keydown", "s", "sleep", "0.08", "keyup", "s")
        app.idle()

    def rows():
        return parse_report(copied_report(t, window))[1]
    t.wait_until(lambda: rows().get("A", [0])[0] == "2" and rows().get("S", [0])[0] == "2",
                 "A and S pressed twice each", detail=lambda: rows())
    report = copied_report(t, window)
    t.log("report:\n" + report)
    fields, table = parse_report(report)
    presses, chatter, gap = table["A"][:3]
    assert chatter == "1", f"A: one chatter expected, got {table['A']}"
    assert float(gap) < 200, table["A"]
    assert table["S"][1] == "0", f"S: no chatter expected, got {table['S']}"
    assert fields["Chattering keys"] == "1", fields
    assert list(table)[0] == "A", "chattering keys come first"
    with t.step("the red frame on A, none on S"):
        expect_frame(t, app, US, RECT_A, True, "a red frame around A")
        app.expect_key_look(US, RECT_S, "tested")
    with t.step("the default threshold recounts: the arrived gap decides"):
        set_threshold(window, "30")
        _, table = parse_report(copied_report(t, window))
        want = "1" if float(gap) < 30 else "0"
        assert table["A"][1] == want, f"A at 30 ms with a gap of {gap} ms: {table['A']}"
        set_threshold(window, "200")
    with t.step("the frame survives a layout switch and a repaint"):
        app.choose(LAYOUT, "JP")
        app.idle()
        expect_frame(t, app, JP, RECT_A, True, "A framed on the JP picture")
        t.screenshot("key_timing_window")
    with t.step("closing the window loses nothing"):
        t.wintest("close", TIMING_TITLE)
        window.expect(0, visible=False)
        window = open_timing_window(t, app)
        assert parse_report(copied_report(t, window))[1]["A"][1] == "1"
    with t.step("the restart clears the statistics and the frame"):
        app.click(START)
        app.idle()
        expect_frame(t, app, JP, RECT_A, False, "no frame after the restart")
        app.expect_key_look(JP, RECT_A, "idle")
        fields, table = parse_report(copied_report(t, window))
        assert table == {} and fields["Chattering keys"] == "0", report


def test_six_keys_held_together(t):
    app = t.start(EXE, TITLE)
    window = open_timing_window(t, app)
    focus_keyboard_window(t, app)
    t.xdotool("keydown", "q", "keydown", "w", "keydown", "e", "keydown", "r", "keydown", "t",
              "keydown", "y", "sleep", "0.3")
    window.expect_text(HELD_NOW, "6")
    t.xdotool("keyup", "q", "keyup", "w", "keyup", "e", "keyup", "r", "keyup", "t", "keyup", "y")
    window.expect_text(HELD_NOW, "0")
    window.expect_text(MOST_HELD, "6 (Q, W, E, R, T, Y)")
    report = copied_report(t, window)
    t.log("report:\n" + report)
    fields, table = parse_report(report)
    assert fields["Most keys held at once"] == "6 (Q, W, E, R, T, Y)", fields
    assert fields["Keys tested"] == "6 of 104", fields  # the Full size profile
    assert fields["Verdict"] == "FAIL (98 keys untested)", fields
    assert sorted(table) == ["E", "Q", "R", "T", "W", "Y"], table
    with t.step("injected keys are ignored"):
        focus_keyboard_window(t, app)  # "Copy report" made the Key timing window active
        t.keys("0x41:0x1E", "0x41:0x1E")
        window.expect_text(IGNORED, "4")
        fields, table = parse_report(copied_report(t, window))
        assert "A" not in table and fields["Injected events ignored"] == "4", fields
    with t.step("Reset clears the statistics only"):
        t.wintest("click", TIMING_TITLE, RESET)
        window.expect_text(MOST_HELD, "0")
        window.expect_text(IGNORED, "0")
        assert app.text(1006) == "7", "the tested-key count stays"


def save_dialog(t, button, path, window=TIMING_TITLE):
    """Clicks `button` of the Key timing window (or of `window`) and saves to
    `path` in the common Save dialog that opens."""
    t.wintest("click", window, button, check=False)
    dialog = None
    for title in ("Save As", "另存为", "另存新檔"):
        if t.wintest("wait", title, 3000, check=False, timeout=8).get("ok"):
            dialog = title
            break
    if dialog is None:
        t.screenshot("no_save_dialog")
        raise Failure("the Save dialog did not open")
    # The file name box of the common dialog: the combo cmb13 (Wine), or edt1.
    for box in (0x47C, 0x480):
        if t.wintest("state", dialog, box, check=False).get("ok"):
            t.wintest("settext", dialog, box, "Z:" + path.replace("/", "\\"))
            break
    t.wintest("click", dialog, IDOK)
    t.wintest("gone", dialog, 5000)
    t.wait_until(lambda: os.path.exists(path), f"the file {path}")


def test_save_report_writes_the_copied_text(t):
    app = t.start(EXE, TITLE)
    window = open_timing_window(t, app)
    focus_keyboard_window(t, app)
    app.x_key("a", "b", "c")
    app.idle()
    path = os.path.join(t.dir, "saved report.txt")
    if os.path.exists(path):
        os.remove(path)
    t.wait_until(lambda: parse_report(copied_report(t, window))[1].get("C", ["", "", "", "", ""])[4] != "",
                 "the release of C in the report")
    copied = copied_report(t, window)
    save_dialog(t, SAVE, path)
    with open(path, "rb") as f:
        saved = f.read().decode("utf-8")
    assert without_date(saved) == without_date(copied), f"saved:\n{saved}\ncopied:\n{copied}"
    assert not os.path.exists(path + ".tmp")
    assert parse_report(saved)[1]["C"][0] == "1"


def test_report_option_writes_at_close(t):
    path = os.path.join(t.dir, "bench report.txt")
    for p in (path, path + ".tmp"):
        if os.path.exists(p):
            os.remove(p)
    app = t.start(EXE, TITLE, args=("/report", "Z:" + path.replace("/", "\\")))
    assert not os.path.exists(path), "nothing is written before the program closes"
    app.x_key("z", "x")
    app.idle()
    app.close()
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    t.log("report:\n" + text)
    fields, table = parse_report(text)
    assert fields["Layout"] == "US" and fields["Keys tested"] == "2 of 104", fields
    assert sorted(table) == ["X", "Z"], table
    assert not os.path.exists(path + ".tmp")


def test_captions_follow_the_locale(t):
    app = t.start(EXE, TITLE, env={"LC_ALL": "zh_TW.UTF-8"})
    window = open_timing_window(t, app)
    window.expect_text(COPY, "複製報告")
    window.expect_text(SAVE, "儲存報告...")
    assert t.wintest("window", TIMING_TITLE).get("ok")


def test_report_option_with_a_path_that_cannot_be_written(t):
    missing = os.path.join(t.dir, "no such folder", "report.txt")
    box = t.start(EXE, "Taplore", args=("/report", "Z:" + missing.replace("/", "\\")))
    assert "Cannot write the report to" in box.text(0xFFFF), box.state(0xFFFF)
    t.wintest("click", "Taplore", IDOK)
    t.wintest("wait", TITLE, 10000)
    app = App.__new__(App)
    app.t, app.exe, app.title = t, EXE, TITLE
    app.x_key("a")
    app.expect_text(1006, "1")
    t.wintest("close", TITLE)
    t.wait_until(lambda: not box.running(), "the program ends")
    box.closed = True
    assert not os.path.exists(os.path.dirname(missing))
    assert box.proc.returncode == 2, "the report was not written, whatever the verdict"


def test_window_keyboard_while_no_test_runs(t):
    app = t.start(EXE, TITLE)
    app.click(1001)  # Stop: keys now reach the windows
    window = open_timing_window(t, app)
    window.set_focus(THRESHOLD)
    window.x_key("Tab")
    window.expect_focus(1114)  # the next tab stop: the profile combo
    with t.step("digits typed into the threshold box take effect"):
        window.set_focus(THRESHOLD)
        window.x_key("ctrl+a", "4", "5")
        t.wait_until(lambda: "Chatter threshold: 45 ms" in copied_report(t, window), "threshold 45 ms")
    with t.step("Esc hides the window, the main window stays"):
        window.x_key("Escape")
        window.expect(0, visible=False)
        assert app.running()


def test_list_shows_chattering_keys_first_and_marks_long_holds(t):
    app = t.start(EXE, TITLE)
    window = open_timing_window(t, app)
    set_threshold(window, "200")
    focus_keyboard_window(t, app)
    t.xdotool("keydown", "b", "sleep", "0.05", "keyup", "b", "sleep", "0.5",
              "keydown", "a", "sleep", "0.05", "keyup", "a", "sleep", "0.008",
              "keydown", "a", "sleep", "0.05", "keyup", "a", "keydown", "k")

    def rows():
        return t.wintest("listview", TIMING_TITLE, LIST)["rows"]
    # Chattering A first, then the others by key-table order: K (49), B (60).
    t.wait_until(lambda: [r[0] for r in rows()] == ["A", "K", "B"], "A, K, B", detail=lambda: rows())
    a, b = rows()[0], rows()[2]
    assert a[1:3] == ["2", "1"] and a[3] != "" and b[1:3] == ["1", "0"] and b[3] == "", rows()
    with t.step("K held for more than 5 s is marked held"):
        t.wait_until(lambda: any(r[0] == "K (held)" for r in rows()), "K marked held", timeout=10,
                     detail=lambda: rows())
        window.expect_text(HELD_NOW, "1")
    t.xdotool("keyup", "k")
    t.wait_until(lambda: any(r[0] == "K" and r[5] != "" for r in rows()), "K released", detail=lambda: rows())
    k = next(r for r in rows() if r[0] == "K")
    t.log(f"K: {k}")
    assert float(k[5]) > 5000 and k[1] == "1", k


def xset_repeat(t, on):
    """The X server's auto-repeat: with it off, a key held with xdotool
    reaches the hook only as its press and its release."""
    subprocess.run(["xset", "r", "on" if on else "off"], env=t.x_env, check=True, timeout=10)


def test_a_key_down_when_the_test_starts_is_no_phantom_release(t):
    path = os.path.join(t.dir, "held report.txt")
    if os.path.exists(path):
        os.remove(path)
    app = t.start(EXE, TITLE, args=("/report", "Z:" + path.replace("/", "\\")))
    xset_repeat(t, False)
    try:
        with t.step("A pressed while the test is stopped, released after Start"):
            app.click(STOP)
            app.x_focus()
            t.xdotool("keydown", "a")
            app.idle()
            app.click(START)
            app.idle()
            t.xdotool("keyup", "a")
            app.expect_text(STATUS, "VK: 0x41  SC: 0x1E  Flags: 0x80")
        with t.step("S pressed and released after it, as a test would"):
            app.x_key("s")
            app.expect_text(COUNT, "2")
    finally:
        xset_repeat(t, True)
    app.close()
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    t.log("report:\n" + text)
    fields, table = parse_report(text)
    assert fields["Phantom releases"] == "0", fields
    assert "phantom" not in fields["Verdict"], fields
    assert table["S"][0] == "1" and "A" not in table, table


def test_keys_typed_into_the_timing_window_reach_it_while_a_test_runs(t):
    app = t.start(EXE, TITLE)
    app.x_key("a")
    app.expect_text(COUNT, "1")
    window = open_timing_window(t, app)
    before = parse_report(copied_report(t, window))
    with t.step("digits typed into the threshold box while the test runs take effect when complete"):
        window.set_focus(THRESHOLD)
        window.x_key("ctrl+a", "4", "5")
        window.expect_text(THRESHOLD, "45")
        assert "Chatter threshold: 30 ms" in report_left_in_box(t, window)
        # Enter completes it. The keys after it show that its release has
        # reached the box (X keys arrive in order) before the focus moves.
        window.x_key("Return", "End", "BackSpace")
        window.expect_text(THRESHOLD, "4")
        window.x_key("5")
        window.expect_text(THRESHOLD, "45")
        assert "Chatter threshold: 45 ms" in report_left_in_box(t, window)
        window.expect_focus(THRESHOLD)
    with t.step("neither the count nor the statistics moved"):
        fields, table = parse_report(report_left_in_box(t, window))
        t.log(f"fields: {fields}")
        assert fields["Chatter threshold"] == "45 ms", fields
        for name in ("Keys tested", "Most keys held at once", "Phantom releases", "Injected events ignored"):
            assert fields[name] == before[0][name], (name, fields, before[0])
        assert table == before[1], table
        assert app.text(COUNT) == "1"
        assert app.text(STATUS) == "VK: 0x41  SC: 0x1E  Flags: 0x80", app.text(STATUS)
    with t.step("the keyboard window swallows and counts as before"):
        focus_keyboard_window(t, app)
        app.x_key("b")
        app.expect_text(COUNT, "2")
        window.expect_text(THRESHOLD, "45")
        fields, table = parse_report(copied_report(t, window))
        assert sorted(table) == ["A", "B"] and fields["Phantom releases"] == "0", (fields, table)


def test_a_report_that_cannot_be_written_at_close_is_told_and_exits_with_2(t):
    folder = os.path.join(t.dir, "report folder")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "report.txt")
    app = t.start(EXE, TITLE, args=("/report", "Z:" + path.replace("/", "\\")))
    shutil.rmtree(folder)
    t.wintest("close", TITLE)
    t.wintest("gone", TITLE, 10000)
    box = App.__new__(App)
    box.t, box.exe, box.title = t, EXE, "Taplore"
    t.wintest("wait", "Taplore", 10000)
    text = box.text(0xFFFF)
    t.log(f"message: {text!r}")
    assert text.startswith("Could not write the report to Z:") and "report.txt: " in text, text
    assert not text.endswith(": "), "the reason is given"
    t.wintest("click", "Taplore", IDOK)
    assert app.expect_exit() == 2
    assert not os.path.exists(folder)
