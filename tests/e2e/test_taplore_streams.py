"""Taplore's reading of the labelled key-press streams under Wine: the shared
script beside the repository (../shared/streams/keyboard_streams.py) writes
press streams of USB boards at every rate, Bluetooth links, 2.4 GHz dongles,
boards that split chords and boards that never do, and sessions too short to
read, with a manifest of what the rate and chord lines must say. Each stream
is opened as a timing log with /load-timing, and the report that /report
writes at close is checked against the manifest as it stands."""

import os
import subprocess
import sys

from harness import Failure
from test_taplore_bench import REASONS, VERDICT, fresh, read_report, wine
from test_taplore_timing import EXE, TITLE, open_timing_window

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(REPO, "..", "shared", "streams", "keyboard_streams.py")


def labelled_streams(t):
    """Runs the script into the test's folder and reads its manifest: a dict
    for each stream, with its path."""
    if not os.path.exists(SCRIPT):
        raise Failure(f"no labelled streams: {SCRIPT} is missing (shared/ belongs beside the clone)")
    subprocess.run([sys.executable, SCRIPT, t.dir], check=True, timeout=120)
    with open(os.path.join(t.dir, "manifest.tsv"), newline="") as f:
        lines = f.read().splitlines()
    heads = lines[0].split("\t")
    streams = []
    for line in lines[1:]:
        stream = dict(zip(heads, line.split("\t")))
        stream["path"] = os.path.join(t.dir, stream["name"] + ".csv")
        streams.append(stream)
    return streams


def rate_ok(label, value):
    """value: the report's "Report rate" field. label: a rate, unclear, few,
    or "N|unclear" (either, and nothing else)."""
    for want in label.split("|"):
        if want == "few" and value.startswith("not enough key events ("):
            return True
        if want == "unclear" and value.startswith("unclear ("):
            return True
        if want not in ("few", "unclear") and value.startswith(f"{want} Hz ("):
            return True
    return False


def chord_ok(label, value):
    """value: the report's "Chord split" field. label: yes, no, none or -."""
    if label == "-":
        return True
    if label == "none":
        return value == "no chords"
    return value.startswith(f"{label} (")


def reading_of(t, stream):
    """The report's Report rate and Chord split of `stream` opened at start."""
    report = os.path.join(t.dir, stream["name"] + "-report.txt")
    fresh(report)
    app = t.start(EXE, TITLE, args=("/load-timing", wine(stream["path"]), "/report", wine(report)))
    app.close()
    fields, _ = read_report(report)
    return fields["Report rate"], fields["Chord split"]


def judge(t, classes):
    failures = []
    for stream in labelled_streams(t):
        if not stream["name"].startswith(classes):
            continue
        with t.step(stream["name"]):
            rate, chords = reading_of(t, stream)
            t.log(f"{stream['name']}: {stream['rate']} {stream['chords']} -> {rate!r}, {chords!r}")
            if not rate_ok(stream["rate"], rate) or not chord_ok(stream["chords"], chords):
                failures.append(f"{stream['name']} ({stream['what']}): wants {stream['rate']}, {stream['chords']}; "
                                f"read Report rate: {rate}, Chord split: {chords}")
    assert not failures, "\n".join(failures)


def test_usb_boards_read_as_their_poll_at_every_rate_behind_every_host(t):
    judge(t, ("usb",))


def test_links_and_dongles_read_as_they_report_and_short_sessions_as_too_few(t):
    judge(t, ("ble", "dongle", "few"))


def test_boards_that_split_chords_read_yes_and_boards_that_never_do_read_no(t):
    judge(t, ("split", "whole"))


# /expect-rate 1000 on streams whose rate is not read: too few key events, a
# wireless link. Neither is a pass: the verdict panel says why, what to do
# and how far the reading is; the report's verdict has the reason.
NOT_READ_CASES = (
    # stream, the reason's start, the hint's start
    ("few1000-typist-8", "report rate not read (", "Report rate: type on any keys a few seconds more ("),
    ("ble15ms-typist-j40", "report rate unclear", "The keyboard reports every 15.0 ms, as a wireless link"),
)


def test_a_rate_not_read_is_no_pass_of_the_expected_rate(t):
    streams = {s["name"]: s for s in labelled_streams(t)}
    for name, reason, hint in NOT_READ_CASES:
        with t.step(name):
            report = os.path.join(t.dir, name + "-expect-report.txt")
            fresh(report)
            app = t.start(EXE, TITLE, args=("/load-timing", wine(streams[name]["path"]), "/expect-rate", "1000",
                                            "/report", wine(report)))
            window = open_timing_window(t, app)
            window.expect_text(VERDICT, "FAIL")
            reasons = window.text(REASONS)
            t.log(f"reasons: {reasons!r}")
            assert reason in reasons and hint in reasons, reasons
            t.screenshot(name)
            app.close()
            assert app.proc.returncode == 1, "the unit failed"
            fields, _ = read_report(report)
            assert reason in fields["Verdict"], fields
