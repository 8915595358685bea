"""Trackmere's sensor and switch diagnostics under Wine: the made-up logs of
tests/e2e/logs opened with /load give their six summary lines in the /rate
summary, and the Diagnostics window, opened from the Report rate window's
system menu, shows the same figures."""

import copy
import os
import re

from test_trackmere_rate import OPEN, RATE, REPORTS, STATUS, SUMMARY, TITLE, choose_file, rate_window, win_path

DIAGNOSTICS = "Diagnostics"
IDM_DIAGNOSTICS = 0x0140
DEVICE, HOLES, EARLY, LEFT_OUT, SKIPPED, SNAPPING, LATE, FAST = 1400, 1401, 1402, 1403, 1404, 1405, 1406, 1407
MISSING = 1408
LEFT_WATCHED, LEFT_WITH_MOTION, LEFT_LARGEST = 1410, 1411, 1412
DISTANCE, PASS_FIGURES = 1430, 1435
RULE_HOLES, RULE_SKIPPED, RULE_CLICK = 1440, 1441, 1442

LOGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "logs")


def log_lines(name):
    """The log's path and the six lines it must give."""
    base = os.path.join(LOGS, f"diagnostics-{name}")
    with open(base + ".expected.txt", newline="") as f:
        return base + ".csv", f.read()


def row_count(path):
    with open(path, newline="") as f:
        return sum(1 for line in f.read().split("\r\n")[3:] if line)


def test_loaded_logs_give_their_lines_after_the_capture(t):
    for name in ("faulty", "clean"):
        with t.step(name):
            log, expected = log_lines(name)
            out = os.path.join(t.dir, f"{name}-summary.txt")
            app = t.start("Trackmere.exe", TITLE, args=("/rate", win_path(out), "/load", win_path(log)))
            rate = rate_window(t, app, live=False)
            rate.expect_text(REPORTS, str(row_count(log)), timeout=20)
            app.close()
            with open(out, newline="") as f:
                match = SUMMARY.match(f.read())
            assert match, "the summary's lines or their order"
            assert match["diagnostics"] == expected, repr(match["diagnostics"])


# Logs from the unit tests' model of a sensor moved by a hand
# (tests/unit/support/hand_sensor_model.h), each with the lines from
# "Verdict:" on that the unit tests give it (RateHands.TheEndToEndLogs...).
HAND_LOGS = [("hand-1k-late", 1000), ("hand-8k-batches", 8000), ("hand-8k-missing", 8000)]


def test_hand_logs_give_the_unit_tests_verdict_and_lines(t):
    for name, hz in HAND_LOGS:
        with t.step(name):
            log = os.path.join(LOGS, name + ".csv")
            with open(os.path.join(LOGS, name + ".expected.txt"), newline="") as f:
                expected = f.read()
            out = os.path.join(t.dir, f"{name}-summary.txt")
            app = t.start("Trackmere.exe", TITLE,
                          args=("/rate", win_path(out), "/load", win_path(log), "/expect-rate", str(hz)))
            rate = rate_window(t, app, live=False)
            rate.expect_text(REPORTS, str(row_count(log)), timeout=20)
            app.close()
            with open(out, newline="") as f:
                text = f.read()
            assert SUMMARY.match(text), "the summary's lines or their order"
            assert text[text.index("Verdict: "):] == expected, repr(text)


def open_diagnostics(t, log):
    """Trackmere on `log` (/load), its Report rate and Diagnostics windows."""
    app = t.start("Trackmere.exe", TITLE, args=("/load", win_path(log)))
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, str(row_count(log)), timeout=20)
    rate.syscommand(IDM_DIAGNOSTICS)
    t.wintest("wait", DIAGNOSTICS, 10000, timeout=15)
    view = copy.copy(app)
    view.title = DIAGNOSTICS
    view.idle()
    return app, rate, view


def test_the_diagnostics_window_shows_how_the_holes_were_judged(t):
    log = os.path.join(LOGS, "hand-8k-missing.csv")
    with open(os.path.join(LOGS, "hand-8k-missing.expected.txt"), newline="") as f:
        lines = dict(line.split(": ", 1) for line in f.read().split("\r\n") if line)
    app, _, view = open_diagnostics(t, log)
    for id, key in [(HOLES, "Holes"), (SKIPPED, "Skipped polls"), (LATE, "Late reads"), (FAST, "Fast motion"),
                    (MISSING, "Missing reports")]:
        view.expect_text(id, lines[key])
    t.screenshot("diagnostics")
    app.close()


def test_a_log_opened_keeps_the_passes_of_the_distance_in_force(t):
    """The distance typed first, then a log opened: its strokes are passes of
    that distance, not cleared when the window takes the new analysis."""
    log, _ = log_lines("clean")
    app, rate, view = open_diagnostics(t, log)
    view.set_text(DISTANCE, "100")
    view.expect_text(PASS_FIGURES, "No pass yet: move along the ruler, pausing between passes.")
    choose_file(t, rate, OPEN, "Open CSV log", log)
    rate.expect_text(STATUS, f"diagnostics-clean.csv: Loaded {row_count(log)} reports. Reset returns to live input.")
    t.wait_until(lambda: re.match(r"\d+, mean \d+ CPI", view.text(PASS_FIGURES)), "the log's passes",
                 detail=lambda: view.text(PASS_FIGURES))
    app.close()


def test_the_window_opens_from_the_system_menu_with_the_figures(t):
    log, expected = log_lines("faulty")
    app, rate, view = open_diagnostics(t, log)
    lines = dict(line.split(": ", 1) for line in expected.split("\r\n") if line)
    for id, text in [(HOLES, lines["Holes"]), (EARLY, lines["Early reports"]), (SKIPPED, lines["Skipped polls"]),
                     (LEFT_OUT, "none")]:
        view.expect_text(id, text)
    assert view.text(SNAPPING).startswith(lines["Angle snapping"]), view.text(SNAPPING)
    # "1 of 3 button events, largest 2 counts": all of them the left button's.
    assert [view.text(i) for i in (LEFT_WATCHED, LEFT_WITH_MOTION, LEFT_LARGEST)] == ["3", "1", "2"]
    # The rules' defaults: holes and skipped polls on, motion on click off.
    assert [view.state(i)["checked"] for i in (RULE_HOLES, RULE_SKIPPED, RULE_CLICK)] == [1, 1, 0]
    view.expect_text(PASS_FIGURES, "Enter the distance of a pass.")
    view.set_text(DISTANCE, "100")
    view.expect_text(PASS_FIGURES, "No pass yet: move along the ruler, pausing between passes.")
    # Opened again: brought to the front, not doubled.
    rate.syscommand(IDM_DIAGNOSTICS)
    view.expect_text(HOLES, lines["Holes"])
    app.close()
