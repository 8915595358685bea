"""The tilt wheel in the Report rate window: tilts sent by SendInput
(MOUSEEVENTF_HWHEEL, through wintest's mouse verb) are counted left and
right in the Buttons panel, in the summary's last line and in the saved
log's buttondata column, which reads back to the same counts; the Tilt
wheel box (/tilt) asks for both ways. A log of another tool, without the
column, holds no tilt amounts, and says so."""

import os

from harness import Failure
from test_trackmere_rate import (SUMMARY, TITLE, OPEN, SAVE, STATUS, REPORTS, choose_file, mouse,
                                 rate_window, summary, win_path)

TILT_LEFT, TILT_RIGHT, TILT_BOX = 1162, 1163, 1307
REASONS = 1306


def tilt(t, steps, amount):
    """`steps` tilt reports of `amount` (120 a step, positive right), 20 ms apart."""
    mouse(t, "tilt", steps, 20000, amount)


def test_tilts_are_counted_saved_and_judged(t):
    # /unit opens the window at start, with the bench switches.
    app = t.start("Trackmere.exe", TITLE, args=("/tilt", "/unit", "T-1"))
    rate = rate_window(t, app)
    rate.expect(TILT_BOX, checked=1)
    rate.expect_text(TILT_LEFT, "0")
    with t.step("left only: the right way is still untested"):
        tilt(t, 2, -120)
        rate.expect_text(TILT_LEFT, "2")
        rate.expect_text(TILT_RIGHT, "0")
        t.wait_until(lambda: "tilt right untested" in rate.text(REASONS), "the reason for the right way",
                     detail=lambda: rate.text(REASONS))
        if "tilt left untested" in rate.text(REASONS):
            raise Failure(f"reasons {rate.text(REASONS)!r}")
    with t.step("both ways"):
        tilt(t, 3, 120)
        rate.expect_text(TILT_RIGHT, "3")
        t.wait_until(lambda: "tilt" not in rate.text(REASONS), "no tilt reason", detail=lambda: rate.text(REASONS))
        live = summary(t, rate)
        if (live["tilt_left"], live["tilt_right"], live["tilt_note"]) != ("2", "3", None):
            raise Failure(f"the tilt line of {live.group(0)!r}")
    t.screenshot("tilt")
    with t.step("the log keeps the amounts, and reads back to them"):
        path = os.path.join(t.dir, "tilt.csv")
        choose_file(t, rate, SAVE, "Save CSV log", path)
        with open(path, newline="") as f:
            lines = f.read().split("\r\n")
        if lines[2] != "xCount,yCount,Time (ms),buttonflags,buttondata":
            raise Failure(f"header {lines[2]!r}")
        tilts = [r.split(",")[3:] for r in lines[3:] if r and int(r.split(",")[3]) & 0x800]
        if tilts != [["2048", "-120"]] * 2 + [["2048", "120"]] * 3:
            raise Failure(f"the tilt rows {tilts}")
        choose_file(t, rate, OPEN, "Open CSV log", path)
        rate.expect_text(TILT_LEFT, "2")
        rate.expect_text(TILT_RIGHT, "3")
        loaded = summary(t, rate)
        if (loaded["tilt_left"], loaded["tilt_right"], loaded["tilt_note"]) != ("2", "3", None):
            raise Failure(f"the loaded log's tilt line {loaded.group(0)!r}")
        if "tilt" in rate.text(REASONS):
            raise Failure(f"the loaded log's reasons {rate.text(REASONS)!r}")
    app.close()


def test_a_log_without_the_column_holds_no_tilt(t):
    """Another tool's log: the tilt figures are "-", the summary's line says the
    log holds no tilt amounts, and /tilt cannot pass it."""
    path = os.path.join(t.dir, "other.csv")
    with open(path, "wb") as f:
        f.write(b"Other mouse\r\n800\r\nxCount,yCount,Time (ms),buttonflags\r\n")
        f.write(b"".join(b"1,0,%d.0000,%d\r\n" % (i, 2048 if i % 50 == 0 else 0) for i in range(400)))
    out = os.path.join(t.dir, "summary.txt")
    app = t.start("Trackmere.exe", TITLE, args=("/rate", win_path(out), "/load", win_path(path), "/tilt"))
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, "400", timeout=20)
    rate.expect_text(TILT_LEFT, "-")
    rate.expect_text(TILT_RIGHT, "-")
    t.wait_until(lambda: "tilt wheel not judged" in rate.text(REASONS), "the tilt not judged",
                 detail=lambda: rate.text(REASONS))
    app.close()
    with open(out, newline="") as f:
        text = f.read()
    match = SUMMARY.match(text)
    if not match or match["tilt_note"] is None or match["tilt_left"] != "0":
        raise Failure(f"summary {text!r}")
    if "tilt wheel not judged (the log holds no tilt amounts)" not in match["verdict"]:
        raise Failure(f"verdict {match['verdict']!r}")
