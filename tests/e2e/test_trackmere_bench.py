"""Trackmere at a bench under Wine: the Report rate window's verdict on a
loaded log (PASS, and FAIL for one bounce) with the summary's Verdict line and
the exit code, one ledger row per unit across "Next unit" and the close, a
switch without its value (exit code 2), and the verdict panel's captions by
the system's locale."""

import csv
import io
import os
import time

from harness import Failure
from test_trackmere_rate import (CORNER, MESSAGE, RATE, REPORTS, REVERSALS, STATUS, TITLE, WHEEL_DOWN, WHEEL_UP, mouse,
                                 rate_window, summary, wait_reports, win_path)

NEXT_UNIT, UNIT, VERDICT, REASONS = 1304, 1303, 1305, 1306
EM_GETSEL = 0x00B0
IDCANCEL = 2
WM_NCHITTEST, HTCLOSE = 0x0084, 20
VERDICT_GROUP, NO_WHEEL = 1310, 1301

# usButtonFlags: Left, Right, Middle, X1, X2 down (up is the next bit).
DOWN = (0x0001, 0x0004, 0x0010, 0x0040, 0x0100)


def stroke(t, rate, counts=300):
    """A stroke there and back, `counts` each way on both axes, paced at 1 kHz
    into the corner and out: what tests a unit's motion."""
    before = int(rate.text(REPORTS) or 0)
    mouse(t, "move", counts // 2, 1000, -2, -2)
    mouse(t, "move", counts // 2, 1000, 2, 2)
    wait_reports(t, rate, before + counts)


def ledger_units(path):
    rows = list(csv.reader(io.StringIO(open(path, encoding="utf-8", newline="").read(), newline="")))
    return [(r[3], r[6]) for r in rows[1:]]


def write_log(path, bounce=False):
    """A 1000 Hz mouse, 3 s of strokes on both axes, each of the five buttons
    pressed once for 100 ms, 300 ms apart; `bounce`: Left pressed again 5 ms
    after its release."""
    flags = {}
    for b, down in enumerate(DOWN):
        flags[500 + 300 * b] = down
        flags[600 + 300 * b] = down << 1
    if bounce:
        flags[605] = DOWN[0]
        flags[615] = DOWN[0] << 1
    with open(path, "w", newline="") as f:
        f.write("Bench mouse\r\n800\r\nxCount,yCount,Time (ms),buttonflags\r\n")
        for i in range(3000):
            x = 2 if (i // 250) % 2 == 0 else -2
            f.write(f"{x},{-x},{i:.4f},{flags.get(i, 0)}\r\n")


def verdict_of_log(t, bounce):
    log = os.path.join(t.dir, "unit.csv")
    out = os.path.join(t.dir, "summary.txt")
    write_log(log, bounce)
    app = t.start("Trackmere.exe", TITLE, args=(
        "/load", win_path(log), "/expect-rate", "1000", "/rate", win_path(out)))
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, "3000")
    shown = rate.text(VERDICT), rate.text(REASONS)
    app.close()
    code = app.proc.returncode
    with open(out, newline="") as f:
        lines = f.read().split("\r\n")
    return code, lines, shown


def test_a_clean_log_passes_with_exit_code_0(t):
    code, lines, shown = verdict_of_log(t, bounce=False)
    # The log holds no wheel amounts: its wheel is not judged.
    if lines[8:10] != ["Capture: 0 reports lost, 0.00 % read in batches", "Verdict: PASS"] or shown != ("PASS", ""):
        raise Failure(f"summary {lines[8:10]}, window {shown}")
    if code != 0:
        raise Failure(f"exit code {code}, not 0")


def test_one_bounce_fails_with_exit_code_1(t):
    code, lines, shown = verdict_of_log(t, bounce=True)
    if lines[9] != "Verdict: FAIL (1 button bounces)" or shown[0] != "FAIL" or "1 button bounces" not in shown[1]:
        raise Failure(f"summary {lines[9]!r}, window {shown}")
    if code != 1:
        raise Failure(f"exit code {code}, not 1")


def test_the_ledger_holds_a_row_per_unit(t):
    log = os.path.join(t.dir, "first.csv")
    ledger = os.path.join(t.dir, "mice ledger.csv")
    write_log(log)
    app = t.start("Trackmere.exe", TITLE, args=(
        "/load", win_path(log), "/unit", "SN-1", "/ledger", win_path(ledger), "/nowheel"))
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, "3000")
    rate.expect_text(UNIT, "SN-1")
    t.mouse_move_to(*CORNER)
    rate.click(NEXT_UNIT)  # SN-1: the log's unit, PASS
    rate.expect_text(UNIT, "")
    rate.expect_focus(UNIT)
    rate.expect_text(STATUS, "Reading raw input from every mouse.", timeout=20)
    rate.click(NEXT_UNIT)  # nothing tested since: no row
    for unit in ("SN-2", "SN-3"):
        rate.set_text(UNIT, unit)
        stroke(t, rate)
        if unit == "SN-2":
            rate.click(NEXT_UNIT)
            rate.expect_text(UNIT, "")
    app.close()  # SN-3 ends with the program
    code = app.proc.returncode
    rows = list(csv.reader(io.StringIO(open(ledger, encoding="utf-8", newline="").read(), newline="")))
    header = rows[0][:8] + rows[0][-6:]
    if header != ["Time", "Tool", "Tool version", "Unit", "Layout or device", "Profile or buttons", "Verdict",
                  "Reasons", "Travel x", "Travel y", "Lost reports", "Device", "Reason codes", "Station"]:
        raise Failure(f"header {rows[0]}")
    got = [(r[1], r[3], r[5], r[6]) for r in rows[1:]]
    want = [("Trackmere", "SN-1", "5 buttons; no wheel", "PASS"),
            ("Trackmere", "SN-2", "5 buttons; no wheel", "FAIL"),
            ("Trackmere", "SN-3", "5 buttons; no wheel", "FAIL")]
    if got != want:
        raise Failure(f"rows {got}, not {want}")
    if "5 buttons untested" not in rows[3][7]:
        raise Failure(f"SN-3's reasons: {rows[3][7]!r}")
    # The device judged, each reason's code and the station, in the last columns.
    for row in rows[1:]:
        if row[-3] != row[4] or not row[-1] or len(row[-2].split()) != len(row[7].split(", ") if row[7] else []):
            raise Failure(f"last columns {row[-3:]} of {row}")
    if not rows[3][-2].startswith("untested"):
        raise Failure(f"SN-3's codes: {rows[3][-2]!r}")
    if code != 1:  # the last unit failed
        raise Failure(f"exit code {code}, not 1")


def test_verdict_captions_follow_the_locale(t):
    for env, want in ((None, ("Verdict", "&Next unit", "No &wheel")),
                      ({"LC_ALL": "zh_TW.UTF-8"}, ("判定", "下一個(&N)", "無滾輪(&W)"))):
        with t.step(f"locale {env}"):
            app = t.start("Trackmere.exe", TITLE, env=env, args=("/unit", "X"))
            rate = rate_window(t, app, live=False)
            got = (rate.text(VERDICT_GROUP), rate.text(NEXT_UNIT), rate.text(NO_WHEEL))
            app.close()
            if got != want:
                raise Failure(f"captions {got}, not {want}")


def test_a_switch_without_its_value_is_told_and_exits_with_2(t):
    """A station script run with an empty ID: `/unit /ledger <file>`. /unit
    takes no switch as its ID; the message says so, the ledger is still the
    file given, and the exit code is 2."""
    log = os.path.join(t.dir, "unit.csv")
    ledger = os.path.join(t.dir, "empty id.csv")
    write_log(log)
    app = t.start("Trackmere.exe", TITLE, args=("/load", win_path(log), "/unit", "/ledger", win_path(ledger)))
    box = lambda: t.wintest("state", MESSAGE, 0xFFFF, check=False).get("text")
    t.wait_until(lambda: box() == "/unit needs an ID.", "the message box", detail=box)
    t.wintest("click", MESSAGE, 1)
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, "3000")
    rate.expect_text(UNIT, "")
    app.close()
    rows = list(csv.reader(io.StringIO(open(ledger, encoding="utf-8", newline="").read(), newline="")))
    if [r[3] for r in rows[1:]] != [""]:
        raise Failure(f"rows {rows}")
    if app.proc.returncode != 2:
        raise Failure(f"exit code {app.proc.returncode}, not 2")


def test_each_unit_keeps_its_id_in_either_order(t):
    """Unit 1 is tested, then its ID is scanned late (the scanner's Tab
    completes it), then the next unit's before "Next unit"; unit 2 ends with
    "Next unit" and its ID is scanned only then for unit 3."""
    ledger = os.path.join(t.dir, "ids ledger.csv")
    app = t.start("Trackmere.exe", TITLE, args=("/ledger", win_path(ledger), "/nowheel"))
    rate = rate_window(t, app)
    t.mouse_move_to(*CORNER)
    rate.click(1108)  # Reset: count from the corner
    with t.step("unit 1: tested, SN-0001 scanned late, SN-0002 scanned before Next unit"):
        stroke(t, rate)
        rate.set_focus(UNIT)
        rate.set_text(UNIT, "SN-0001")
        rate.set_focus(NEXT_UNIT)  # the scanner's Tab: the ID is complete
        rate.set_focus(UNIT)
        rate.set_text(UNIT, "SN-0002")
        rate.click(NEXT_UNIT)
        rate.expect_text(UNIT, "SN-0002")  # the next unit's, kept
    with t.step("unit 2: SN-0002 from the box; Next unit empties it"):
        stroke(t, rate)
        rate.click(NEXT_UNIT)
        rate.expect_text(UNIT, "")
    with t.step("unit 3: Next unit first, then the scan, typed with its Enter"):
        rate.expect_focus(UNIT)
        rate.x_type("SN-0003")
        rate.x_key("Return")
        rate.expect_text(UNIT, "SN-0003")
        # Enter completes the ID and selects it, so that a next scan replaces it.
        t.wait_until(lambda: rate.send(UNIT, EM_GETSEL) == (7 << 16), "the ID selected",
                     detail=lambda: hex(rate.send(UNIT, EM_GETSEL)))
        stroke(t, rate)
    app.close()
    units = [u for u, _ in ledger_units(ledger)]
    if units != ["SN-0001", "SN-0002", "SN-0003"]:
        raise Failure(f"units {units}")


def test_closing_after_next_unit_with_nothing_tested_keeps_the_last_unit(t):
    """The last unit (a log's) passes; "Next unit", the mouse moved across to
    Close, and the window closes: no second row, the exit code and /rate are of
    the unit that passed."""
    ledger = os.path.join(t.dir, "close ledger.csv")
    out = os.path.join(t.dir, "close summary.txt")
    log = os.path.join(t.dir, "passing unit.csv")
    write_log(log)
    app = t.start("Trackmere.exe", TITLE, args=("/load", win_path(log), "/unit", "SN-1", "/ledger", win_path(ledger),
                                                "/rate", win_path(out)))
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, "3000")
    rate.expect_text(VERDICT, "PASS")
    t.mouse_move_to(*CORNER)
    rate.click(NEXT_UNIT)
    rate.expect_text(STATUS, "Reading raw input from every mouse.", timeout=20)
    with t.step("a move one way, as to the Close button"):
        # Into the corner, with Wine's pointer there too: Wine adds no motion of its own.
        t.wintest("cursor", *CORNER)
        mouse(t, "move", 200, 1000, 3, 2)
        wait_reports(t, rate, 200)
    app.close()
    if ledger_units(ledger) != [("SN-1", "PASS")]:
        raise Failure(f"rows {ledger_units(ledger)}")
    with open(out, newline="") as f:
        lines = f.read().split("\r\n")
    verdict = [line for line in lines if line.startswith("Verdict: ")]
    if verdict != ["Verdict: PASS"]:
        raise Failure(f"the summary at close says {verdict}, not the passed unit's PASS")
    if app.proc.returncode != 0:
        raise Failure(f"exit code {app.proc.returncode}, not 0 (the last unit tested passed)")


def close_box(view):
    """The screen point at the middle of `view`'s caption Close box, found by
    asking the window itself what each point of its top right corner is."""
    x0, y0, w, _ = view.window()["rect"]
    hits = [(x, y) for y in range(y0, y0 + 40) for x in range(x0 + w - 1, x0 + w - 60, -1)
            if view.send(0, WM_NCHITTEST, 0, (y << 16) | x) == HTCLOSE]
    if not hits:
        raise Failure(f"no Close box in the top right corner of {view.title}")
    xs, ys = [x for x, _ in hits], [y for _, y in hits]
    return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2


def middle(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def test_the_click_that_closes_after_next_unit_tests_nothing(t):
    """The last unit passes; "Next unit", then one left click (SendInput, so that
    the reader sees the press) that closes, each way: that click tests nothing,
    so no second row, and the exit code is the passed unit's."""
    ways = (
        ("the Report rate window's Close button", lambda rate: middle(rate.state(IDCANCEL)["rect"])),
        ("the Report rate window's Close box", close_box),
        # The main window's Exit and Close box take the same rule (the unit
        # tests'); clicked here they were not reliable under Wine on a loaded
        # two-core machine (tests/e2e/README.md), so they are not in the table.
    )
    for n, (way, where) in enumerate(ways):
        ledger = os.path.join(t.dir, f"click ledger {n}.csv")
        log = os.path.join(t.dir, "passing unit.csv")
        write_log(log)
        app = t.start("Trackmere.exe", TITLE, args=("/load", win_path(log), "/unit", "SN-1", "/ledger",
                                                    win_path(ledger)))
        rate = rate_window(t, app, live=False)
        rate.expect_text(VERDICT, "PASS")
        t.mouse_move_to(*CORNER)
        rate.click(NEXT_UNIT)
        rate.expect_text(STATUS, "Reading raw input from every mouse.", timeout=20)
        with t.step(f"a left click on {way}"):
            t.wintest("cursor", *where(rate))
            mouse(t, "click", 1, 50)
            t.wintest("gone", RATE, 10000, timeout=15)
        app.close()
        if ledger_units(ledger) != [("SN-1", "PASS")]:
            raise Failure(f"{way}: rows {ledger_units(ledger)}")
        if app.proc.returncode != 0:
            raise Failure(f"{way}: exit code {app.proc.returncode}, not 0 (the last unit tested passed)")


def test_a_notch_up_then_one_down_is_no_reversal(t):
    """Two notches about 100 ms apart (the log shows the gap): however close, an up and a down are no
    reversal (a blip inside a run is; its timing is the unit tests')."""
    app = t.start("Trackmere.exe", TITLE, args=("/unit", "W-1"))
    rate = rate_window(t, app)
    mouse(t, "wheel", 1, 0, 120)
    time.sleep(0.1)  # about 100 ms apart, under the 200 ms of a blip
    mouse(t, "wheel", 1, 0, -120)
    rate.expect_text(WHEEL_UP, "1")
    rate.expect_text(WHEEL_DOWN, "1")
    rate.expect_text(REVERSALS, "0")
    if "reversal" in rate.text(REASONS):
        raise Failure(f"reasons {rate.text(REASONS)!r}")
    app.close()


def test_a_named_pipe_as_ledger_is_said_and_gives_exit_code_2(t):
    """Trackmere with a named pipe as its ledger (see test_ledger.make_fifo):
    the row's write fails off the window's thread, the status line says so
    while the window goes on counting, and the close says the row is not in
    the ledger and gives exit code 2."""
    from test_ledger import make_fifo
    fifo = make_fifo(t, "mouse pipe ledger")
    log = os.path.join(t.dir, "passing unit.csv")
    write_log(log)
    app = t.start("Trackmere.exe", TITLE, args=("/load", win_path(log), "/unit", "P-1", "/ledger", win_path(fifo)))
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, "3000")
    t.mouse_move_to(*CORNER)
    rate.click(NEXT_UNIT)
    t.wait_until(lambda: rate.text(STATUS).startswith("Ledger not written"), "the status line",
                 detail=lambda: rate.text(STATUS))
    with t.step("the window goes on counting"):
        # The status line says the ledger's failure, not the reader's start:
        # moves are sent until the reader counts them.
        t.wintest("cursor", *CORNER)

        def counted():
            mouse(t, "move", 20, 1000, 1, 1)
            return int(rate.text(REPORTS) or 0) >= 20
        t.wait_until(counted, "reports counted", timeout=20, detail=lambda: rate.text(REPORTS))
    t.screenshot("pipe_ledger_status")
    t.wintest("close", TITLE, check=False)
    box = lambda: t.wintest("state", MESSAGE, 0xFFFF, check=False).get("text") or ""
    t.wait_until(lambda: "not in the ledger" in box(), "the message box", timeout=20, detail=box)
    text = box()
    t.wintest("click", MESSAGE, 1)
    app.expect_exit()
    t.log(f"message: {text!r}")
    if "1 row is not in the ledger" not in text:
        raise Failure(f"the message {text!r}")
    if app.proc.returncode != 2:
        raise Failure(f"exit code {app.proc.returncode}, not 2")


def one_unit_while_the_ledger_is_held(t, attempt):
    """Unit M-<attempt> ends with the ledger held by another program, which
    lets go while the writer still retries. Asserts what holds however the
    steps fall within the writer's retries (about 2 s); returns whether they
    all fell inside them: the reports counted, the status read and the hold
    let go while that one write was under way."""
    from test_ledger import Holder
    waiting = "Ledger: 1 row waiting to be written."
    unit = f"M-{attempt}"
    ledger = os.path.join(t.dir, f"held ledger {attempt}.csv")
    holder = Holder(t, ledger, f"let go {attempt}")
    try:
        app = t.start("Trackmere.exe", TITLE, args=("/unit", unit, "/ledger", win_path(ledger), "/nowheel"))
        rate = rate_window(t, app)
        t.mouse_move_to(*CORNER)
        rate.click(1108)  # Reset: count from the corner
        stroke(t, rate)
        verdict = rate.text(VERDICT)
        with t.step("Next unit: the window answers, its status says that the row waits"):
            rate.click(NEXT_UNIT)
            rate.expect_text(STATUS, waiting)
        with t.step("reports sent meanwhile are counted"):
            t.wintest("cursor", *CORNER)  # Wine's pointer in the corner too: it adds no motion of its own
            before = int(rate.text(REPORTS) or 0)
            mouse(t, "move", 20, 1000, 1, 1)
            wait_reports(t, rate, before + 20)
            # Still the one write, so the reports were read while it was under way.
            during = rate.text(STATUS) == waiting
        with t.step("let go: the row lands"):
            holder.let_go()
            t.wait_until(lambda: rate.text(STATUS) != waiting, "the write's end", timeout=10)
            status = rate.text(STATUS)
            t.log(f"after the hold: {status!r}; reports counted during the write: {during}")
            written = f"Ledger: 1 row written ({verdict})."
            if status == written:
                assert ledger_units(ledger) == [(unit, verdict)], ledger_units(ledger)
            else:
                # The retries ran out first (a slow machine): told, and the
                # row goes with the close.
                assert "in use by another program" in status, status
        app.close()  # the moves into the corner, one way, tested nothing: no row
    finally:
        holder.end()
    if ledger_units(ledger) != [(unit, verdict)]:
        raise Failure(f"rows {ledger_units(ledger)}, not {unit}'s {verdict}")
    if app.proc.returncode != (0 if verdict == "PASS" else 1):
        raise Failure(f"exit code {app.proc.returncode}, the unit's verdict {verdict}")
    return during and status == written


def test_a_held_ledger_holds_up_neither_the_reports_nor_the_window_and_takes_the_row_once_let_go(t):
    """The row's write retries a file that another program holds. Meanwhile
    the window answers and says that the row waits, and reports are counted;
    let go, the row lands with its unit's ID and the status says so. The
    retries last about 2 s: a unit whose steps did not all fall inside them
    (a slow machine) is tried again, up to three units."""
    for attempt in (1, 2, 3):
        if one_unit_while_the_ledger_is_held(t, attempt):
            return
    raise Failure("in three units the writer's retries ended before the reports were counted and the hold let go")


def test_a_ledger_held_past_the_close_is_said_and_gives_exit_code_2(t):
    """The close waits a bounded time for a row that another program keeps
    out of the ledger, whether the writer has given up on it already or still
    retries: it ends while the file is still held, says that the file is in
    use and the row is not in the ledger, and gives exit code 2."""
    from test_ledger import Holder
    cases = [
        # (what, the status line to close on)
        ("closed once the writer has given up", "in use by another program"),
        ("closed while the writer still retries", "waiting to be written"),
    ]
    box = lambda: t.wintest("state", MESSAGE, 0xFFFF, check=False).get("text") or ""
    for number, (what, closed_on) in enumerate(cases, start=1):
        with t.step(what):
            ledger = os.path.join(t.dir, f"held past close {number}.csv")
            holder = Holder(t, ledger, f"let go {number}")
            try:
                app = t.start("Trackmere.exe", TITLE, args=("/unit", f"C-{number}", "/ledger", win_path(ledger),
                                                            "/nowheel"))
                rate = rate_window(t, app)
                t.mouse_move_to(*CORNER)
                rate.click(1108)  # Reset: count from the corner
                stroke(t, rate)
                rate.click(NEXT_UNIT)
                t.wait_until(lambda: closed_on in rate.text(STATUS), "the status line", timeout=15,
                             detail=lambda: rate.text(STATUS))
                t.wintest("close", TITLE, check=False)
                t.wait_until(lambda: "not in the ledger" in box(), "the message at close", timeout=20, detail=box)
                text = box()
                t.log(f"message at close: {text!r}")
                t.wintest("click", MESSAGE, 1)
                app.expect_exit()
                if not holder.holding():
                    raise Failure("the close waited for the other program to let go")
            finally:
                holder.end()
            if text.split("\n")[0] != ("Ledger not written: the file is in use by another program (error 32). "
                                       "1 row is not in the ledger."):
                raise Failure(f"the message {text!r}")
            if os.path.getsize(ledger) != 0:
                raise Failure("something was written into the held ledger")
            if app.proc.returncode != 2:
                raise Failure(f"exit code {app.proc.returncode}, not 2")


TESTING = 1315  # the unit under test's frozen ID, corrected there


def test_the_three_ways_an_id_went_wrong_give_the_right_rows(t):
    """A typo corrected after testing began (in the Testing box, the Unit box
    untouched); a late ID half-typed when another window took the focus; a
    scanner without a suffix, and the next unit's scan after it."""
    ledger = os.path.join(t.dir, "ids ledger.csv")
    app = t.start("Trackmere.exe", TITLE, args=("/ledger", win_path(ledger), "/nowheel"))
    rate = rate_window(t, app)
    t.mouse_move_to(*CORNER)
    rate.click(1108)  # Reset: count from the corner
    with t.step("unit 1: SN-10 typed and entered, tested, corrected to SN-01"):
        rate.set_focus(UNIT)
        rate.x_type("SN-10")
        rate.x_key("Return")
        stroke(t, rate)
        rate.expect_text(TESTING, "SN-10")
        rate.set_focus(TESTING)  # selects the shown ID
        rate.x_type("SN-01")
        rate.x_key("Return")
        rate.expect_text(TESTING, "SN-01")
        rate.expect_text(UNIT, "SN-10")  # the Unit box is not the next unit's ID
        rate.click(NEXT_UNIT)
        rate.expect_text(UNIT, "")  # it showed the ended unit's ID as first entered
    with t.step("unit 2: tested, SN-0 typed, another window, back, 2 and Enter"):
        stroke(t, rate)
        rate.set_focus(UNIT)
        for ch in "SN-0":
            rate.x_key("minus" if ch == "-" else ch)
            time.sleep(0.15)  # a person's pace
        app.x_focus()  # the main window: the box loses the focus to another window
        time.sleep(0.5)
        rate.expect_text(TESTING, "")  # half-typed: nothing frozen
        rate.set_focus(UNIT)
        rate.x_key("End", "2", "Return")
        rate.expect_text(TESTING, "SN-02")
        rate.click(NEXT_UNIT)
        rate.expect_text(UNIT, "")
    with t.step("unit 3: tested, SN-3 scanned without a suffix, then the next unit's SN-4"):
        stroke(t, rate)
        rate.set_focus(UNIT)
        for code in ("SN-3", "SN-4"):
            rate.x_focus()
            t.xdotool("type", "--delay", "5", code)  # a scanner that sends no Tab or Enter
            if code == "SN-3":
                rate.expect_text(TESTING, "SN-3")  # frozen after the scan's pause
        rate.expect_text(UNIT, "SN-4")  # the frozen ID was selected: the scan replaced it
        time.sleep(0.5)
        rate.expect_text(TESTING, "SN-3")
        rate.click(NEXT_UNIT)
        rate.expect_text(UNIT, "SN-4")  # the next unit's, kept
    with t.step("unit 4"):
        stroke(t, rate)
    t.screenshot("ids")
    app.close()
    units = [u for u, _ in ledger_units(ledger)]
    if units != ["SN-01", "SN-02", "SN-3", "SN-4"]:
        raise Failure(f"units {units}")
