"""How the keyboard reports, end to end: key presses sent as physical keys
through XTest at instants on a time grid (the "keyboard" polls at the grid's
rate), and the "Keyboard timing" window that reads the rate and the chord
splits from the times the hook saw. XTest input reaches the hook as hardware
input; SendInput's is injected, and the timing rightly leaves it out.

The sender busy-waits on the clock between sends and records when each send
really went out. A test judges what was sent: when the sender could not keep
the grid (a loaded machine), it asks only that the window names no rate the
sent times do not support."""

import csv
import io
import os
import re
import random
import time

from harness import App, Failure
from test_taplore_bench import fresh, read_report, wine
from test_taplore_layouts import PhysicalKeys, X, xtest
from test_taplore_timing import EXE, TITLE, xset_repeat

RATE_TITLE = "Keyboard timing"
KEY_RATE_COMMAND = 0x0030
RATE, CONFIDENCE, GAPS, CHORDS = 1151, 1153, 1154, 1155
GAP_PLOT, FIT_RATE, FIT_PLOT, FIT_LARGE, LARGE_PLOT, IDCANCEL = 1157, 1159, 1160, 1162, 1170, 2
FIT_TITLE = "Keyboard timing: fit"
KEYS = ["AC01", "AC02", "AC03", "AC04", "AC05", "AC06", "AC07", "AC08", "AC09"]


def open_rate_window(t, app):
    """The window through its system-menu command; an App bound to it."""
    app.syscommand(KEY_RATE_COMMAND)
    answer = t.wintest("wait", RATE_TITLE, 10000, check=False, timeout=15)
    if not answer.get("ok"):
        raise Failure("the Keyboard timing window did not open")
    window = App.__new__(App)
    window.t, window.exe, window.title = t, app.exe, RATE_TITLE
    window.idle()
    return window


class GridSender:
    """Key events through XTest at instants on a grid of `step` seconds: each
    group of events (one XTest batch, no wait between them) goes out when the
    clock reaches its instant. Records how late each group really went."""

    def __init__(self, t, step):
        self.t, self.step = t, step
        self.keys = PhysicalKeys(t)
        self.events = []  # (grid index, kind, X key code)
        self.late = []    # seconds after its instant that each group was flushed

    def close(self):
        self.keys.close()

    def stroke(self, at, names, hold, apart=0):
        """Presses `names` at grid index `at` (the next one `apart` steps
        later each), releases each `hold` steps after its press."""
        for i, name in enumerate(names):
            code = self.keys.codes[name]
            self.events.append((at + i * apart, X.KeyPress, code))
            self.events.append((at + i * apart + hold, X.KeyRelease, code))

    def send(self):
        groups = {}
        for at, kind, code in self.events:
            groups.setdefault(at, []).append((kind, code))
        display = self.keys.display
        start = time.perf_counter() + 0.2
        for at in sorted(groups):
            due = start + at * self.step
            while time.perf_counter() < due:
                pass
            for kind, code in groups[at]:
                xtest.fake_input(display, kind, code)
            display.sync()
            self.late.append(time.perf_counter() - due)
        late = sorted(self.late)
        self.t.log(f"sent {len(self.events)} events in {len(late)} groups on a {self.step * 1e6:.0f} us grid; "
                   f"late by median {late[len(late) // 2] * 1e6:.0f} us, 99th {late[len(late) * 99 // 100] * 1e6:.0f} us, "
                   f"most {late[-1] * 1e6:.0f} us")

    def kept_grid(self, within):
        """The share of groups that went out within `within` seconds of their instant."""
        return sum(1 for x in self.late if x <= within) / len(self.late)


def typed_on_a_grid(t, step, strokes, spacing, hold, batch_chords=0, split_chords=0, seed=7):
    """Single presses of alternating keys `spacing` (a range of steps) apart,
    with chords among them: pressed in one batch, or one step apart."""
    rng = random.Random(seed)
    sender = GridSender(t, step)
    kinds = ["single"] * strokes + ["batch"] * batch_chords + ["split"] * split_chords
    rng.shuffle(kinds)
    kinds.insert(0, "single")
    at = 0
    for i, kind in enumerate(kinds):
        a, b = KEYS[(2 * i) % len(KEYS)], KEYS[(2 * i + 1) % len(KEYS)]
        if kind == "single":
            sender.stroke(at, [a], hold)
        elif kind == "batch":
            sender.stroke(at, [a, b], hold)
        else:
            sender.stroke(at, [a, b], hold, apart=1)
            at += 1
        at += rng.randint(*spacing)
    return sender


def run_grid(t, sender, args=()):
    app = t.start(EXE, TITLE, args=args)
    xset_repeat(t, False)
    try:
        window = open_rate_window(t, app)
        app.x_focus()
        sender.send()
        app.idle()
        # The window reads again four times a second once new gaps came.
        time.sleep(0.6)
        window.idle()
        t.wintest("activate", RATE_TITLE)
        window.idle()
        texts = {name: window.text(id) for name, id in
                 (("rate", RATE), ("confidence", CONFIDENCE), ("gaps", GAPS), ("chords", CHORDS))}
        t.log(f"window: {texts}")
        t.screenshot("keyboard_timing")
        return app, texts
    finally:
        xset_repeat(t, True)
        sender.close()


def chord_counts(line):
    """(split, chords) from the window's or the report's chord line."""
    whole = re.fullmatch(r"(Chord split: )?no \((\d+) chords?, none split by the board\)", line)
    if whole:
        return 0, int(whole.group(2))
    split = re.fullmatch(r"(Chord split: )?yes \((\d+) of (\d+) chords? over two reports or more\)", line)
    assert split, line
    return int(split.group(2)), int(split.group(3))


# One Taplore a row: chords of one kind among singles 5 to 12 polls apart,
# each single released before the next is pressed (no chord), and what the
# chord line must say. Wine hands the hook a batch's second press only once
# the GUI thread has handled the first (0.8 to 1.3 ms on an idle machine):
# the timing knows it waited by the call's end, and keeps it in the first
# press's report. A split needs the session's proof: ten presses or more one
# poll apart and none in one report; a busy machine can move a press or two
# off the poll.
CHORD_CASES = (
    # chords, keyword for typed_on_a_grid, how many, the line's word, fewest read split
    ("in one batch (one report)", "batch_chords", 8, "no", 0),
    ("second key one poll later (split)", "split_chords", 14, "yes", 10),
)


def test_a_125_hz_grid_reads_125_hz_and_tells_split_chords_from_whole_ones(t):
    for what, chords, count, word, fewest in CHORD_CASES:
        with t.step(f"chords {what}"):
            report = os.path.join(t.dir, f"rate report {chords}.txt")
            ledger = os.path.join(t.dir, f"rate ledger {chords}.csv")
            fresh(report, ledger)
            sender = typed_on_a_grid(t, 0.008, strokes=240, spacing=(5, 12), hold=2, **{chords: count})
            app, texts = run_grid(t, sender,
                                  args=("/expect-rate", "1000", "/report", wine(report), "/ledger", wine(ledger)))
            # Late by a quarter of a poll is within what the reading allows for.
            kept = sender.kept_grid(0.002) >= 0.95
            if kept:
                assert texts["rate"] == "125 Hz", texts
                assert texts["chords"].startswith(f"Chord split: {word} ("), texts
                split, total = chord_counts(texts["chords"])
                assert total == count and split >= fewest, texts
            else:
                t.log("the sender could not keep the grid: only no wrong rate is asked for")
                assert texts["rate"] in ("125 Hz", "unclear"), texts
            assert "From " in texts["gaps"], texts
            app.close()
            assert app.proc.returncode == 1, "the unit failed"
            fields, _ = read_report(report)
            t.log(f"report: {fields}")
            with open(ledger, "rb") as f:
                rows = list(csv.reader(io.StringIO(f.read().decode("utf-8"), newline="")))
            t.log(f"ledger: {rows}")
            assert rows[0][14:18] == ["Report rate Hz", "Rate gaps", "Chords", "Split chords"], rows[0]
            if fields["Report rate"].startswith("125 Hz"):
                # /expect-rate 1000: the slower keyboard fails the unit.
                assert fields["Verdict"].endswith(", report rate 125 Hz below 1000 Hz)"), fields
                assert fields["Expected rate"] == "1000 Hz", fields
                assert rows[1][14] == "125" and rows[1][7].endswith("report rate 125 Hz below 1000 Hz"), rows[1]
                assert rows[1][19].endswith(" rate"), rows[1]
                gaps = fields["Report rate"].split("from ")[1].split(" ")[0]
                assert rows[1][15] == gaps, rows[1]
            else:
                # A rate not read is no pass of the expected one either.
                assert not kept, fields
                assert fields["Expected rate"] == "1000 Hz (not judged: rate unclear)", fields
                assert fields["Verdict"].endswith(", report rate unclear)"), fields
            if kept:
                # The report and the ledger say what the window said.
                assert "Chord split: " + fields["Chord split"] == texts["chords"], fields
                assert rows[1][16:18] == [str(total), str(split)], rows[1]


# Grids of a wireless link's connection intervals: whatever Wine's jitter,
# never a USB polling rate; where the sender kept the grid, the window says
# the interval in words.
LINK_CASES = (
    # grid (s), spacing in steps, interval text
    (0.0075, (8, 30), "7.5 ms"),
    (0.015, (4, 15), "15.0 ms"),
)


def test_a_wireless_links_grid_is_never_read_as_a_usb_rate(t):
    for step, spacing, interval in LINK_CASES:
        with t.step(f"a {interval} grid"):
            sender = typed_on_a_grid(t, step, strokes=240, spacing=spacing, hold=2, batch_chords=6)
            app, texts = run_grid(t, sender)
            assert texts["rate"] == "unclear", texts
            if sender.kept_grid(0.002) >= 0.95:
                assert texts["confidence"] == f"every {interval}", texts
                assert texts["gaps"].startswith(f"Reports every {interval}, as a wireless link sends them"), texts
            t.screenshot(f"link_{interval.replace(' ', '')}")
            app.close()


def test_a_1_khz_grid_reads_1000_hz_or_unclear(t):
    sender = typed_on_a_grid(t, 0.001, strokes=260, spacing=(25, 60), hold=10)
    app, texts = run_grid(t, sender)
    t.log(f"sender kept within 250 us: {sender.kept_grid(0.00025):.3f}")
    # Wine's own jitter may hide a 1 ms poll; it never makes another rate.
    assert texts["rate"] in ("1000 Hz", "unclear"), texts
    if texts["rate"] == "unclear":
        assert texts["confidence"].startswith(("best ", "no rate fits")), texts
    # The fit plot opens large, in a window of its own that can be maximised.
    t.wintest("click", RATE_TITLE, FIT_LARGE)
    answer = t.wintest("wait", FIT_TITLE, 10000, check=False, timeout=15)
    assert answer.get("ok"), "the large fit plot did not open"
    large = App.__new__(App)
    large.t, large.exe, large.title = t, app.exe, FIT_TITLE
    large.syscommand(0xF030)  # SC_MAXIMIZE
    large.expect_window(maximized=True)
    large.idle()
    width = large.state(LARGE_PLOT)["rect"][2]
    assert width > 1000, f"the plot takes the maximised window's width: {width}"
    t.screenshot("fit_large")
    app.close()


def test_the_window_grows_with_both_plots_and_nothing_overlaps(t):
    app = t.start(EXE, TITLE)
    window = open_rate_window(t, app)
    before = {c["id"]: c["rect"] for c in window.children()[1]}
    window.place(0, 0, 1000, 900)
    window.idle()
    size, children = window.children()
    after = {c["id"]: c["rect"] for c in children}
    t.log(f"client {size}: {after}")
    for plot in (GAP_PLOT, FIT_PLOT):
        assert after[plot][2] > before[plot][2] and after[plot][3] > before[plot][3], (plot, before[plot], after[plot])
    # Top to bottom: the gaps plot, the fit list, the fit plot, the buttons.
    gap, fit_list, fit, close = after[GAP_PLOT], after[FIT_RATE], after[FIT_PLOT], after[IDCANCEL]
    assert gap[1] + gap[3] <= fit_list[1] and fit_list[1] + fit_list[3] <= fit[1] + 1, after
    assert fit[1] + fit[3] <= close[1], after
    assert close[0] + close[2] <= size[0] and close[1] + close[3] <= size[1], (size, close)
    app.close()
