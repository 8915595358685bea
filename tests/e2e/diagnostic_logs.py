#!/usr/bin/env python3
"""Writes the made-up report logs that the diagnostics are checked against.

    tests/e2e/diagnostic_logs.py [folder]     (default: tests/e2e/logs)

Two CSV logs in the documented format (description, CPI, header, rows of
xCount, minus lLastY, time in ms with four decimals, buttonflags; CR LF), and
beside each the six diagnostic summary lines it must give:

- diagnostics-faulty.csv: a 1 kHz run with three 5 ms holes whose counts are
  lost, four skipped polls (a report missing and its counts arriving with the
  next: too few, on no beat, to be told from a sensor's, so that the Skipped
  polls line counts none), two early reports; six strokes at 3 degrees snapped to the x axis
  (the y motion held back and let out every tenth report); a click with
  motion 10 ms after the press, and a still click.
- diagnostics-clean.csv: the same run without faults, six true 3 degree
  strokes, and a still click.

The figures are counted from what is put in, not computed by the program; the
unit tests (tests/unit/rate_diagnostics_test.cpp) and the end-to-end tests
read the .expected.txt files.
"""
import math
import os
import sys

PAUSE_MS = 100.0
LEFT_DOWN, LEFT_UP = 0x0001, 0x0002


class Log:
    def __init__(self):
        self.rows = []  # (ms, x, lLastY, flags)

    def end(self):
        return self.rows[-1][0] if self.rows else 0.0

    def run(self, start, n, x, y, holes=(), skips=(), early=()):
        """n reports at 1 kHz from `start`, each moving (x, y). At each report
        index in `holes` four reports are missing (a 5 ms interval, counts
        lost); in `skips` one is missing and its counts come with the next; in
        `early` an extra report follows 0.3 ms after."""
        missing = set()
        for i in holes:
            missing.update(range(i, i + 4))
        doubled = {i + 1 for i in skips}
        missing.update(skips)
        for i in range(n):
            if i in missing:
                continue
            k = 2 if i in doubled else 1
            self.rows.append((start + i, k * x, k * y, 0))
            if i in early:
                self.rows.append((start + i + 0.3, 1, 1, 0))

    def stroke(self, degrees, snapped, reports=40, counts=10):
        """A stroke along x at `degrees` (y toward the user), 300 ms after the last row."""
        start = self.end() + 300
        slope = math.tan(math.radians(degrees))
        sent_x = sent_y = 0
        for i in range(1, reports + 1):
            x = round(counts * i) - sent_x
            y = round(counts * i * slope) - sent_y
            if snapped and i % 10 != 0 and i != reports:
                y = 0
            sent_x += x
            sent_y += y
            self.rows.append((start + i, x, y, 0))

    def click(self, motion_after_ms=None, counts=2):
        """A press 300 ms after the last row and its release 100 ms later;
        optionally `counts` of motion `motion_after_ms` after the press."""
        press = self.end() + 300
        self.rows.append((press, 0, 0, LEFT_DOWN))
        if motion_after_ms is not None:
            self.rows.append((press + motion_after_ms, counts, 0, 0))
        self.rows.append((press + 100, 0, 0, LEFT_UP))

    def judged_intervals(self):
        """Intervals outside pauses: the 100 ms lead-in's, which the rate
        figures leave out, are judged too."""
        judged, last = 0, None
        for ms, *_ in self.rows:
            if last is not None and ms - last <= PAUSE_MS:
                judged += 1
            last = ms
        return judged

    def csv(self, description, cpi):
        lines = [description, str(cpi), "xCount,yCount,Time (ms),buttonflags"]
        lines += [f"{x},{-y},{ms:.4f},{flags}" for ms, x, y, flags in self.rows]
        return "".join(line + "\r\n" for line in lines)


def summary(judged, holes, longest, early, skipped, snapping, strokes, clicks):
    watched, moved, largest = clicks
    return "".join(line + "\r\n" for line in [
        f"Holes: {holes} ({100.0 * holes / judged:.2f} %), longest {longest:.3f} ms",
        f"Early reports: {early} ({100.0 * early / judged:.2f} %)",
        f"Skipped polls: {skipped}",
        f"Angle snapping: {snapping} ({strokes} strokes)",
        f"Motion on click: {moved} of {watched} button events, largest {largest} counts",
        "Resolution passes: none",
    ])


def faulty():
    log = Log()
    holes, skips, early = (400, 900, 1500), (600, 1100, 1300, 1700), (800, 1200)
    log.run(0, 2000, 6, 5, holes=holes, skips=skips, early=early)
    for _ in range(6):
        log.stroke(3, snapped=True)
    log.click(motion_after_ms=10, counts=2)  # its release comes 90 ms after motion: not watched
    log.click()
    # Each skipped poll is an interval of 2 ms: a hole too. Four empty polls
    # whose motion came with the next report could be a sensor's beat: no
    # skipped poll is counted below ten.
    text = summary(log.judged_intervals(), len(holes) + len(skips), 5.0, len(early), 0,
                   "snapping likely", 6, (3, 1, 2))
    return log.csv("Made-up mouse with holes, skipped polls and snapping", 800), text


def clean():
    log = Log()
    log.run(0, 2000, 6, 5)
    for _ in range(6):
        log.stroke(3, snapped=False)
    log.click()
    text = summary(log.judged_intervals(), 0, 0.0, 0, 0, "no sign of snapping", 6, (2, 0, 0))
    return log.csv("Made-up mouse without faults", 800), text


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "logs")
    os.makedirs(folder, exist_ok=True)
    for name, (csv, expected) in (("faulty", faulty()), ("clean", clean())):
        for suffix, text in ((".csv", csv), (".expected.txt", expected)):
            with open(os.path.join(folder, f"diagnostics-{name}{suffix}"), "w", newline="") as f:
                f.write(text)


if __name__ == "__main__":
    main()
