"""Trackmere's "Report rate" window under Wine: raw mouse input made by
SendInput from wintest (X pointer motion makes no WM_INPUT here), the rate,
bounces and wheel notches it shows, the summary on the clipboard, the CSV log
saved and opened again, malformed logs, and /rate and /load."""

import copy
import math
import os
import re
import time

from harness import Failure

TITLE = "Trackmere V0.1"
RATE = "Report rate"
MESSAGE = "Trackmere report rate"  # caption of the window's message boxes
IDM_RATE = 0x0020
VK_F2 = 0x71

DEVICE, THRESHOLD, STATUS = 1100, 1101, 1102
COPY, SAVE, OPEN, RESET = 1105, 1106, 1107, 1108
REPORTS, LIVE_HZ, SESSION_HZ, NOMINAL_HZ = 1110, 1111, 1112, 1113
MEAN, MEDIAN = 1114, 1115
SUM_X, SUM_Y, WHEEL_UP, WHEEL_DOWN, REVERSALS, LOST = 1121, 1122, 1123, 1124, 1125, 1126
LEFT_PRESSES, LEFT_BOUNCES, LEFT_GAP = 1130, 1131, 1132
LOAD_PROGRESS, LOAD_CANCEL = 1160, 1161
MAIN_SUM_X = 1013

SUMMARY = re.compile(
    r"Trackmere report-rate summary\r\n"
    r"Device: (?P<device>[^\r\n]+)\r\n"
    r"Reports: (?P<reports>\d+)\r\n"
    r"Rate: (?:(?P<rate>\d+) Hz|none) \((?:nominal (?P<nominal>\d+) Hz(?:, data (?P<data>\d+) Hz)?|nominal not reached|"
    r"no polling rate fits: [^\r\n]+)\)\r\n"
    r"Interval ms: mean (?P<mean>[\d.]+), median [\d.]+, min [\d.]+, max [\d.]+, sd [\d.]+, p1 [\d.]+, p99 [\d.]+\r\n"
    r"Motion: x (?P<x>-?\d+), y (?P<y>-?\d+)\r\n"
    r"Buttons: Left (?P<left>\d+) press(es)?, (?P<bounces>\d+) bounces?[^\r\n]*; Right \d+ [^\r\n]*X2 [^\r\n]*\r\n"
    r"Wheel: (?P<up>\d+) up, (?P<down>\d+) down, (?P<reversals>\d+) reversals?[^\r\n]*\r\n"
    r"Capture: (?P<lost>\d+) reports? lost, (?P<batched>\d+\.\d\d) % read in batches"
    r"(?P<estimated> \(interval figures estimated\))?\r\n"
    r"Verdict: (?P<verdict>PASS|FAIL \([^\r\n]+\))\r\n"
    r"(?P<diagnostics>Holes: [^\r\n]*\r\n(?:[^\r\n]*\r\n){5})"
    r"(?P<range>Range: [^\r\n]*\r\n)?"
    r"(?P<judging>Late reads: (?:(?P<late>\d+) \([\d.]+ %\)|not judged \(nominal not reached\))\r\n"
    r"Fast motion: (?P<fast>\d+) of (?P<intervals>\d+) intervals?, "
    r"(?:polling rate (?P<reached>shown|not reached \(move faster\))|no polling rate fits \([^\r\n]+\))\r\n"
    r"Missing reports: (?P<missing>\d+) \([\d.]+ %\)\r\n)"
    r"Loss by counts: (?:(?P<lost_by_counts>\d+) of (?P<judged_polls>\d+) polls \([\d.]+ % \+- [\d.]+ %\)|"
    r"not judged, \d+ polls of steady fast motion \(move faster for longer\))\r\n"
    r"Empty polls: \d+ \([\d.]+ %\)[^\r\n]*\r\n"
    r"Repeated reports: \d+ of \d+ with motion(?:, new data at \d+ Hz)?\r\n"
    r"Rows skipped: (?P<skipped_rows>\d+)(?: \([^\r\n]+\))?\r\n"
    r"Tilt wheel: (?P<tilt_left>\d+) left, (?P<tilt_right>\d+) right(?P<tilt_note> \(the log holds no tilt amounts\))?\r\n$")


def win_path(path):
    """The Windows name of a host path (Wine's Z: drive is /)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def rate_window(t, app, live=True):
    """The report-rate window of `app`, once it is open (and, live, once its
    reader process reads)."""
    t.wintest("wait", RATE, 10000, timeout=15)
    view = copy.copy(app)
    view.title = RATE
    view.idle()
    if live:
        view.expect_text(STATUS, "Reading raw input from every mouse.", timeout=20)
    return view


SC_RESTORE = 0xF120
CORNER = (1599, 1199)


def open_rate(t, app):
    """Opens the window from the system menu, with the main window restored
    and the pointer in the screen's far corner: under Wine the X pointer that
    each SendInput move warps would otherwise cross our windows, and Wine
    turns that X motion into more mouse input of its own."""
    app.syscommand(SC_RESTORE)
    app.idle()
    t.mouse_move_to(*CORNER)
    # And where Wine believes it is: its idea of the pointer, not X's, is
    # where the first SendInput move warps from (the window is large enough
    # now to lie under a pointer Wine places mid-screen).
    t.wintest("cursor", *CORNER)
    app.syscommand(IDM_RATE)
    return rate_window(t, app)


def reports(rate):
    return int(rate.text(REPORTS))


def settled_reports(t, rate, quiet=0.5, timeout=10):
    """The report count once it has stayed the same for `quiet` seconds."""
    last = [reports(rate), time.monotonic()]

    def settled():
        now = reports(rate)
        if now != last[0]:
            last[:] = [now, time.monotonic()]
        return time.monotonic() - last[1] >= quiet
    t.wait_until(settled, "the report count to settle", timeout=timeout)
    return last[0]


def wait_reports(t, rate, n, timeout=30):
    """Waits for at least n reports. Under Wine a window that opens or closes
    under the pointer adds a report without motion now and then, so only the
    tests that need it count exactly."""
    t.wait_until(lambda: reports(rate) >= n, f"{n} reports", timeout=timeout,
                 detail=lambda: f"shows {rate.text(REPORTS)}")


def mouse(t, *args, timeout=60):
    return t.wintest("mouse", *args, timeout=timeout)


def summary(t, rate):
    rate.click(COPY)
    rate.expect_text(STATUS, "Summary copied to the clipboard.")
    text = t.wintest("clipboard")["text"]
    match = SUMMARY.match(text)
    if not match:
        raise Failure(f"the clipboard does not hold the summary: {text!r}")
    return match


def expect_status(t, rate, pattern):
    t.wait_until(lambda: re.fullmatch(pattern, rate.text(STATUS)), f"the status {pattern!r}",
                 detail=lambda: rate.text(STATUS))


def choose_file(t, rate, button, dialog_title, path):
    """Clicks Save or Open and answers the common file dialog with `path`."""
    rate.click(button)  # returns with "pending" while the dialog is open
    t.wintest("wait", dialog_title, 10000, timeout=15)
    t.wintest("settext", dialog_title, 0x47C, win_path(path))  # the file name box
    t.wintest("click", dialog_title, 1)
    t.wintest("gone", dialog_title, 10000, timeout=15)


def test_paced_moves_give_the_rate_and_the_sums(t):
    app = t.start("Trackmere.exe", TITLE)
    rate = open_rate(t, app)
    # Down and right, into the corner: the X pointer stays where it is.
    sent = mouse(t, "move", 2000, 1000, 3, 2)
    # The helper keeps to its 1 ms pacing unless the machine is too busy (a
    # move costs Wine an X pointer warp); the rate to expect is the one it
    # achieved, measured as the window measures it (without the first 100 ms
    # of motion and pauses over 100 ms).
    expected = float(sent["steady_hz"])
    t.log(f"2000 moves in {sent['seconds']} s, {expected:.1f} a second steady")
    wait_reports(t, rate, 2000)
    rate.expect_text(REPORTS, "2000")
    hz = float(rate.text(SESSION_HZ))
    t.log(f"the window reads {hz} Hz")
    assert abs(hz - expected) <= 0.02 * expected, f"session rate {hz} Hz is not within 2 % of {expected:.1f} Hz"
    rate.expect_text(SUM_X, "6000")
    rate.expect_text(SUM_Y, "4000")
    rate.expect_text(LOST, "0")
    s = summary(t, rate)
    assert (s["reports"], s["x"], s["y"]) == ("2000", "6000", "4000"), s.groupdict()
    assert abs(int(s["rate"]) - expected) <= 0.02 * expected + 1, s.groupdict()
    t.log(f"rate window {rate.window()['rect']}")
    t.screenshot("rate-window")


def test_a_burst_of_8000_reports_a_second_loses_none(t):
    app = t.start("Trackmere.exe", TITLE)
    rate = open_rate(t, app)
    # Zero-length moves paced as an 8 kHz mouse polls (Wine delivers them
    # far faster than real moves). The rate reached is logged; what is
    # checked is that none is lost. What Wine adds of its own when the window
    # opens (late on a loaded machine) comes first and is counted before.
    before = settled_reports(t, rate)
    sent = mouse(t, "move", 40000, 125, 0, 0, timeout=120)
    seconds = float(sent["seconds"])
    t.log(f"40000 reports sent in {seconds:.2f} s: {40000 / seconds:.0f} a second")
    wait_reports(t, rate, before + 40000, timeout=60)
    rate.expect_text(REPORTS, str(before + 40000))
    rate.expect_text(LOST, "0")


def test_a_fast_second_press_is_a_bounce(t):
    app = t.start("Trackmere.exe", TITLE)
    rate = open_rate(t, app)
    rate.expect_text(THRESHOLD, "30")
    mouse(t, "press", 1, 40, 8)  # released, pressed again 8 ms later
    rate.expect_text(LEFT_PRESSES, "2")
    rate.expect_text(LEFT_BOUNCES, "1")
    gap = float(rate.text(LEFT_GAP))
    assert gap < 30, f"shortest gap {gap} ms"
    time.sleep(0.3)  # well past the threshold after the last release
    mouse(t, "press", 1, 40, 150)  # 150 ms: no bounce
    rate.expect_text(LEFT_PRESSES, "4")
    rate.expect_text(LEFT_BOUNCES, "1")


def test_a_new_threshold_recounts_the_presses_so_far(t):
    app = t.start("Trackmere.exe", TITLE)
    rate = open_rate(t, app)
    mouse(t, "press", 1, 40, 60)  # released, pressed again 60 ms later
    rate.expect_text(LEFT_PRESSES, "2")
    rate.expect_text(LEFT_BOUNCES, "0")
    with t.step("Enter completes a typed threshold, which recounts; the window stays"):
        rate.set_focus(THRESHOLD)
        rate.x_key("ctrl+a", "1", "0", "0", "Return")
        rate.expect_text(LEFT_BOUNCES, "1")
        rate.expect_text(THRESHOLD, "100")
    gap = float(rate.text(LEFT_GAP))
    # The gap is shown to 0.1 ms: "60.0" may be 59.96 (below 60) or 60.04
    # (below 61). A threshold of one under the shown gap less 0.05 is never
    # above the gap, and two more than that always is.
    below = math.floor(gap - 0.05)
    with t.step("leaving the box completes it"):
        rate.set_focus(THRESHOLD)
        rate.x_key("ctrl+a", *str(below))
        rate.set_focus(DEVICE)
        rate.expect_text(LEFT_BOUNCES, "0")
    with t.step("the spin control completes it"):
        rate.set_focus(THRESHOLD)
        rate.x_key("Up", "Up")
        rate.expect_text(THRESHOLD, str(below + 2))
        rate.expect_text(LEFT_BOUNCES, "1")
    with t.step("a value out of range leaves the threshold as it was"):
        rate.x_key("ctrl+a", "0", "Return")
        rate.expect_text(THRESHOLD, str(below + 2))
        rate.expect_text(LEFT_BOUNCES, "1")
    assert app.running()


def test_wheel_parts_add_up_to_notches(t):
    app = t.start("Trackmere.exe", TITLE)
    rate = open_rate(t, app)
    mouse(t, "wheel", 10, 5000, 30)  # 300 units: 2 notches and a half
    rate.expect_text(WHEEL_UP, "2")
    mouse(t, "wheel", 2, 5000, 30)   # the half becomes the third
    rate.expect_text(WHEEL_UP, "3")
    rate.expect_text(WHEEL_DOWN, "0")


def test_f2_and_the_system_menu_open_one_window(t):
    app = t.start("Trackmere.exe", TITLE)
    t.keys(f"{VK_F2:#x}")
    rate = rate_window(t, app)
    app.syscommand(IDM_RATE)  # already open: brought to the front, not doubled
    rate.idle()
    assert rate.selection(DEVICE) == (0, "Unit under test (the most tested)"), rate.selection(DEVICE)
    t.wintest("close", RATE)
    t.wintest("gone", RATE, 5000)
    assert app.running()
    app.expect_text(MAIN_SUM_X, "0")


def test_saved_log_opens_to_the_same_figures(t):
    app = t.start("Trackmere.exe", TITLE)
    rate = open_rate(t, app)
    mouse(t, "move", 600, 1000, 2, 1)  # into the corner
    mouse(t, "press", 1, 20, 10)
    wait_reports(t, rate, 604)
    # Wine adds a report without motion when the Save box closes under the
    # pointer, after the file is written. A pause first keeps that report a
    # pause's end (over 100 ms), which no interval or rate counts.
    time.sleep(0.3)
    path = os.path.join(t.dir, "saved.csv")
    choose_file(t, rate, SAVE, "Save CSV log", path)
    with open(path, newline="") as f:
        lines = f.read().split("\r\n")
    assert lines[1] == "400" and lines[2] == "xCount,yCount,Time (ms),buttonflags,buttondata", lines[:3]
    rows = [line for line in lines[3:] if line]
    rate.expect_text(STATUS, f"Saved {len(rows)} reports to saved.csv.")
    assert sum(1 for r in rows if r.split(",")[:2] == ["2", "-1"]) == 600, "one row per move"  # y away from the user
    assert [r.split(",")[3] for r in rows if r.split(",")[3] != "0"] == ["1", "2", "1", "2"], "the presses' flags"
    assert all(r.split(",")[4] == "0" for r in rows), "no wheel, no tilt: no amounts"
    assert rows[0].split(",")[2] == "0.0000", rows[0]
    before = summary(t, rate)
    choose_file(t, rate, OPEN, "Open CSV log", path)
    rate.expect_text(STATUS, f"saved.csv: Loaded {len(rows)} reports. Reset returns to live input.")
    after = summary(t, rate)
    assert after["reports"] == str(len(rows)), after.groupdict()
    # Reports that Wine added later, after a pause, change no interval.
    for field in ("rate", "nominal", "mean", "x", "y", "left", "bounces", "device"):
        assert before[field] == after[field], (field, before[field], after[field])
    rate.click(RESET)
    rate.expect_text(REPORTS, "0")


def test_a_log_saved_from_batched_reads_opens_to_its_figures(t):
    """Moves sent as an 8 kHz mouse sends them reach the reader faster than
    it reads them one at a time under Wine: it reads them in batches, and the
    window spreads each batch. The log keeps each report's read stamp; opened again, rows of
    one stamp are one read, spread the same way: the same figures, the
    diagnostics' and how they were judged included."""
    app = t.start("Trackmere.exe", TITLE)
    rate = open_rate(t, app)
    for _ in range(3):  # strokes with pauses between them
        mouse(t, "move", 3000, 125, 3, 1)
        time.sleep(0.3)
    wait_reports(t, rate, 9000)
    before = summary(t, rate)
    path = os.path.join(t.dir, "batched.csv")
    choose_file(t, rate, SAVE, "Save CSV log", path)
    expect_status(t, rate, r"Saved \d+ reports to batched\.csv\.")
    choose_file(t, rate, OPEN, "Open CSV log", path)
    expect_status(t, rate, r"batched\.csv: Loaded \d+ reports\. Reset returns to live input\.")
    after = summary(t, rate)
    t.log(f"live: {before.groupdict()}")
    # Reports that Wine added around the file dialogs, after a pause, change
    # no interval and nothing that is judged.
    for field in ("rate", "nominal", "mean", "x", "y", "diagnostics", "late", "fast", "intervals", "reached"):
        assert before[field] == after[field], (field, before[field], after[field])
    assert float(after["batched"]) > 0, "no reads in batches: " + after["batched"]
    assert int(after["intervals"]) > 0, "no intervals"


MALFORMED = [
    # name, content, expected status (after the file name)
    # no log at all: the live session stays
    ("empty", b"", "The file is empty. The figures shown are kept."),
    ("header-only", b"mouse\r\n400\r\nxCount,yCount,Time (ms),buttonflags\r\n",
     "No reports in the file. The figures shown are kept."),
    ("bad-numbers", b"mouse\n400\nxCount,yCount,Time (ms)\n1,2,0.5\nx,1,1\n1,1,nan\n3,4,1.5\n",
     "Loaded 2 reports. Skipped 2 malformed lines, the first at line 5. Reset returns to live input."),
    ("huge-line", b"mouse\n400\nxCount,yCount,Time (ms)\n" + b"9" * 3_000_000 + b"\n1,1,1\n",
     "Loaded 1 report. Skipped 1 malformed line, the first at line 4. Reset returns to live input."),
    ("binary-junk", bytes(range(256)) * 64,
     None),  # whatever it says, it loads and the program lives
]


def load_at_start(t, name, content):
    """Writes `content` to <name>.csv and starts Trackmere with /load on it."""
    path = os.path.join(t.dir, f"{name}.csv")
    with open(path, "wb") as f:
        f.write(content)
    app = t.start("Trackmere.exe", TITLE, args=("/load", win_path(path)))
    return app, rate_window(t, app, live=False)


def test_malformed_logs_load_and_say_what_they_skipped(t):
    for name, content, status in MALFORMED:
        with t.step(name):
            app, rate = load_at_start(t, name, content)
            if status is not None:
                rate.expect_text(STATUS, f"{name}.csv: {status}", timeout=20)
            else:
                rate.expect(STATUS, text=rate.text(STATUS))
                assert rate.text(STATUS).startswith(f"{name}.csv: "), rate.text(STATUS)
            assert app.running()
            app.close()


def test_rate_writes_the_summary_at_close(t):
    out = os.path.join(t.dir, "summary.txt")
    app = t.start("Trackmere.exe", TITLE, args=("/rate", win_path(out)))
    rate = rate_window(t, app)
    t.mouse_move_to(*CORNER)
    mouse(t, "move", 300, 1000, 1, 0)
    wait_reports(t, rate, 300)
    assert not os.path.exists(out)
    app.close()
    with open(out, newline="") as f:
        text = f.read()
    match = SUMMARY.match(text)
    assert match, repr(text)
    assert int(match["reports"]) >= 300 and match["x"] == "300", match.groupdict()
    assert not os.path.exists(out + ".tmp")


def test_rate_and_load_summarise_a_log(t):
    log = os.path.join(t.dir, "other-tool.csv")
    with open(log, "w", newline="") as f:
        f.write("Other tool's mouse\r\n800\r\nxCount,yCount,Time (ms)\r\n")
        for i in range(1000):  # 2 counts a report: fast enough to show the polling rate
            f.write(f"2,-2,{i * 0.5:.3f}\r\n")
    out = os.path.join(t.dir, "summary.txt")
    app = t.start("Trackmere.exe", TITLE, args=("/rate", win_path(out), "/load", win_path(log)))
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, "1000")
    app.close()
    with open(out, newline="") as f:
        match = SUMMARY.match(f.read())
    assert match
    assert (match["device"], match["reports"], match["nominal"], match["x"], match["y"]) == \
        ("Other tool's mouse", "1000", "2000", "2000", "2000"), match.groupdict()


def test_paths_that_cannot_be_used_are_reported_at_start(t):
    app = t.start("Trackmere.exe", TITLE, args=(
        "/rate", "Z:\\no\\such\\folder\\summary.txt", "/load", "Z:\\no\\such\\log.csv"))
    for text in ("Cannot write the summary to Z:\\no\\such\\folder\\summary.txt.",
                 "Cannot read the log Z:\\no\\such\\log.csv."):
        with t.step(text):
            t.wintest("wait", MESSAGE, 10000, timeout=15)
            t.wait_until(lambda: t.wintest("state", MESSAGE, 0xFFFF, check=False).get("text") == text,
                         f"message {text!r}", timeout=10)
            t.wintest("click", MESSAGE, 1)
    t.wintest("gone", MESSAGE, 5000)
    assert app.running()



def test_the_directinput_run_counts_on_beside_the_window(t):
    """The raw-input reader leaves the main window's DirectInput run alone."""
    app = t.start("Trackmere.exe", TITLE)
    app.x_focus()
    app.click(1002)  # "&Start"
    app.expect(1003, enabled=True)
    app.syscommand(IDM_RATE)
    rate = rate_window(t, app)
    # DirectInput delivers only while the main window is in front: a click
    # on its background, below and right of the Report rate window (which
    # sits at the top left, over the main window's left part), brings it
    # back, as a user would.
    t.mouse_move_to(1200, 900)
    t.xdotool("click", "1")
    app.expect_window(foreground=True)

    def counts():
        t.mouse_move(1, 0)
        return app.text(MAIN_SUM_X) not in ("0", "")
    t.wait_until(counts, "the main window's run counting X motion", timeout=10)
    before = reports(rate)
    mouse(t, "move", 50, 1000, 0, 0)
    wait_reports(t, rate, before + 50)


def test_a_reader_that_dies_is_started_again_once(t):
    app = t.start("Trackmere.exe", TITLE)
    rate = open_rate(t, app)
    mouse(t, "move", 100, 1000, 1, 1)
    wait_reports(t, rate, 100)
    killed = t.wintest("killchildren", RATE)["pids"]
    assert len(killed) == 1, f"one reader process: {killed}"
    t.log(f"killed the reader, pid {killed[0]}")
    restarted = re.compile(r"Reading raw input from every mouse\. "
                           r"The reader stopped and was started again at \d\d:\d\d:\d\d\.$")
    t.wait_until(lambda: restarted.match(rate.text(STATUS)), "the restart named in the status line", timeout=10,
                 detail=lambda: rate.text(STATUS))
    shown = reports(rate)
    mouse(t, "move", 50, 1000, 1, 1)  # the new reader reads
    wait_reports(t, rate, shown + 50)
    figures = {id: rate.text(id) for id in (REPORTS, SUM_X, SUM_Y, MEAN)}
    killed = t.wintest("killchildren", RATE)["pids"]
    assert len(killed) == 1, f"one reader process: {killed}"
    stopped = re.compile(r"The raw-input reader stopped at \d\d:\d\d:\d\d, after it had been started again once; "
                         r"the figures are those of then\. Reset starts a new one\.$")
    t.wait_until(lambda: stopped.match(rate.text(STATUS)), "the reader's end in the status line", timeout=10,
                 detail=lambda: rate.text(STATUS))
    time.sleep(1.2)  # past the live rate's second: the figures stay as they were
    for id, text in figures.items():
        rate.expect_text(id, text)
    assert t.wintest("killchildren", RATE)["pids"] == [], "no third reader"
    rate.click(RESET)
    rate.expect_text(STATUS, "Reading raw input from every mouse.", timeout=20)


def test_close_counts_a_burst_sent_just_before(t):
    out = os.path.join(t.dir, "summary.txt")
    app = t.start("Trackmere.exe", TITLE, args=("/rate", win_path(out)))
    rate = rate_window(t, app)
    t.mouse_move_to(*CORNER)
    # What Wine adds of its own (a window opening, the pointer put) comes
    # before the burst, and is counted first.
    before = settled_reports(t, rate)
    n = 6000
    mouse(t, "move", n, 125, 0, 0)  # zero-length moves at 8 kHz, then WM_CLOSE straight away
    app.close()
    with open(out, newline="") as f:
        match = SUMMARY.match(f.read())
    assert match, "a summary"
    assert int(match["reports"]) == before + n, f"the summary counts {match['reports']} of {before} + {n} reports"


def test_save_refuses_all_devices(t):
    app = t.start("Trackmere.exe", TITLE)
    rate = open_rate(t, app)
    mouse(t, "move", 20, 1000, 1, 1)
    wait_reports(t, rate, 20)
    rate.choose(DEVICE, "All devices")
    rate.click(SAVE)
    t.wintest("wait", MESSAGE, 10000, timeout=15)
    t.wait_until(lambda: t.wintest("state", MESSAGE, 0xFFFF, check=False).get("text") ==
                 "Save CSV saves one device's reports. Choose a device, not All devices, and save again.",
                 "the refusal", timeout=10)
    t.wintest("click", MESSAGE, 1)
    t.wintest("gone", MESSAGE, 5000)
    assert not t.wintest("find", "Save CSV log", check=False).get("ok"), "no Save dialog"


def _log(rows, head=b"mouse\r\n400\r\nxCount,yCount,Time (ms),buttonflags\r\n"):
    return head + b"".join(r.encode() + b"\r\n" for r in rows)


# Other writers' logs and the edges of the format, opened at start; each
# shows these figures (and a log that is none leaves the live window).
LOGS = [
    ("spreadsheet",  # a byte order mark, then the header, columns in another order, no description or CPI
     b"\xef\xbb\xbf" + _log(["0.0000,1,1,5", "1.0000,2,2,-5", "2.0000,0,3,0"], b"Time (ms),buttonflags,xCount,yCount\r\n"),
     "spreadsheet.csv: Loaded 3 reports. Reset returns to live input.",
     {REPORTS: "3", SUM_X: "6", SUM_Y: "0", LEFT_PRESSES: "1"}),
    ("decimal-comma",  # 1,2,0,0625,0: the time's comma makes one field too many
     _log(["1,2,0,0000,0", "1,2,0,0625,0", "1,2,0,1250,0"]),
     "decimal-comma.csv: No reports in the file. Skipped 3 malformed lines, the first at line 4. "
     "The figures shown are kept.",
     {LEFT_PRESSES: "0"}),
    ("decimal-comma-mixed", _log(["1,2,0.0000,0", "1,2,0,0625,0", "1,2,1.0000,0"]),
     "decimal-comma-mixed.csv: Loaded 2 reports. Skipped 1 malformed line, the first at line 5. "
     "Reset returns to live input.",
     {REPORTS: "2", LEFT_PRESSES: "0"}),
    ("lowest-y", _log(["0,2147483648,0.0000,0", "0,-1,1.0000,0"]),
     "lowest-y.csv: Loaded 2 reports. Reset returns to live input.",
     {REPORTS: "2", SUM_Y: str(-2**31 + 1)}),
]


def test_other_writers_logs_and_the_edges_of_the_format(t):
    for name, content, status, figures in LOGS:
        with t.step(name):
            app, rate = load_at_start(t, name, content)
            rate.expect_text(STATUS, status, timeout=20)
            for id, text in figures.items():
                rate.expect_text(id, text)
            app.close()


def test_a_large_log_loads_behind_a_progress_bar(t):
    app = t.start("Trackmere.exe", TITLE)
    rate = open_rate(t, app)
    mouse(t, "move", 30, 1000, 1, 1)
    wait_reports(t, rate, 30)
    live = rate.text(REPORTS)
    rate.expect(LOAD_PROGRESS, visible=False)
    rows = 7_000_000  # about 100 MB
    path = os.path.join(t.dir, "large.csv")
    with open(path, "wb") as f:
        f.write(b"mouse\r\n400\r\nxCount,yCount,Time (ms),buttonflags\r\n" + b"1,1,0.0000,0\r\n" * rows)
    try:
        with t.step("cancelled: the live session stays"):
            choose_file(t, rate, OPEN, "Open CSV log", path)
            rate.expect(LOAD_PROGRESS, visible=True)
            rate.expect(LOAD_CANCEL, visible=True)
            rate.expect_text(STATUS, "Reading large.csv...")
            rate.expect(OPEN, enabled=False)
            rate.click(LOAD_CANCEL)
            rate.expect_text(STATUS, "Reading large.csv was cancelled; the figures shown are kept.", timeout=20)
            rate.expect(LOAD_PROGRESS, visible=False)
            shown = reports(rate)
            assert int(live) <= shown < rows, f"shows {shown} reports"
            mouse(t, "move", 10, 1000, 1, 1)  # still live
            wait_reports(t, rate, shown + 10)
        with t.step("loaded: the log's figures"):
            choose_file(t, rate, OPEN, "Open CSV log", path)
            rate.expect(LOAD_PROGRESS, visible=True)

            def progress():
                position = rate.position(LOAD_PROGRESS)
                return position > 0 or not rate.visible(LOAD_PROGRESS)
            t.wait_until(progress, "the progress bar moving", timeout=30)
            t.screenshot("loading")
            rate.expect_text(STATUS, f"large.csv: Loaded {rows} reports. Reset returns to live input.", timeout=120)
            rate.expect_text(REPORTS, str(rows))
            rate.expect(LOAD_PROGRESS, visible=False)
            rate.expect(OPEN, enabled=True)
    finally:
        os.remove(path)
