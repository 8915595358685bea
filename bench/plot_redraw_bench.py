#!/usr/bin/env python3
"""The Report rate window's redraw of a 60 s log at 8 kHz (480,000 reports)
under Wine, each plot type in turn.

    bench/plot_redraw_bench.py [--reps 5] [--maximised]

Needs the win64 build and the e2e prefix (tests/stages/e2e.sh makes both).
Trackmere opens the log with /load; then, for each plot type, wintest chooses
it in the Plot list and has both plots painted at once (wintest paint), --reps
times. The reference is the same with a log of
1,000 reports in the same run: the difference is the cost of the reports.
With --maximised the window is maximised first (1600 x 1200 screen), so the
plots are drawn about five times as large.
Prints figures; passes or fails on nothing."""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402
import test_trackmere_rate as rate_tests  # noqa: E402
from test_trackmere_plots import PLOT, PLOT_TYPE, TYPES  # noqa: E402

HISTOGRAM = 1104


def write_log(path, rows):
    lines = [b"Made-up 8 kHz mouse\r\n1600\r\nxCount,yCount,Time (ms),buttonflags\r\n"]
    t = 0.0
    for i in range(rows):
        lines.append(b"%d,%d,%.4f,0\r\n" % (i % 9 - 4, i % 5 - 2, t))
        # 0.114 to 0.136 ms apart, a 4 ms hole now and then
        t += 0.125 + ((i * 7919) % 23 - 11) * 0.001 + (4.0 if i % 50000 == 25000 else 0)
    with open(path, "wb") as f:
        f.write(b"".join(lines))


def paint(t, rate):
    """Both plots drawn now: an idle window has not painted yet (WM_PAINT
    comes after every other message), so the plots are painted on demand."""
    rate.idle()
    for plot in (PLOT, HISTOGRAM):
        t.wintest("paint", rate.title, plot)


def one_log(t, path, rows, reps, maximised=False):
    app = t.start("Trackmere.exe", rate_tests.TITLE, args=("/load", rate_tests.win_path(path)))
    try:
        rate = rate_tests.rate_window(t, app, live=False)
        rate.expect_text(rate_tests.REPORTS, str(rows), timeout=120)
        if maximised:
            rate.syscommand(0xF030)  # SC_MAXIMIZE
            rate.expect_window(maximized=True)
            rate.idle()
        times = {}
        for index, name in enumerate(TYPES):
            samples = []
            for _ in range(reps):
                started = time.monotonic()
                rate.choose(PLOT_TYPE, (index + 1) % len(TYPES))
                paint(t, rate)
                rate.choose(PLOT_TYPE, index)
                paint(t, rate)
                samples.append((time.monotonic() - started) / 2)
            times[name] = statistics.median(samples)
    finally:
        app.close()
    return times


def main():
    reps = int(sys.argv[sys.argv.index("--reps") + 1]) if "--reps" in sys.argv else 5
    maximised = "--maximised" in sys.argv
    out = os.path.join(harness.OUT_DIR, "bench-plot-redraw")
    os.makedirs(out, exist_ok=True)
    logs = [(os.path.join(out, "small.csv"), 1000), (os.path.join(out, "8khz-60s.csv"), 480_000)]
    for path, rows in logs:
        write_log(path, rows)
    display = harness.Display("1600x1200x24")
    os.environ["DISPLAY"] = display.name
    server = harness.WinTest()
    results = []
    try:
        server.call("ping", timeout=60)
        for path, rows in logs:
            t = harness.Test(f"bench-plot-redraw-{rows}", display.name, server, out)
            t.forget_remembered_places()
            try:
                results.append(one_log(t, path, rows, reps, maximised))
            finally:
                t.finish()
    finally:
        server.stop()
        if not harness.wineserver("-w", timeout=15):
            harness.wineserver("-k")
        display.stop()
        for path, _ in logs:
            os.remove(path)
    small, large = results
    for name in TYPES:
        print(f"plot redraw: {name}: 480,000 reports {large[name] * 1000:.0f} ms, "
              f"1,000 reports {small[name] * 1000:.0f} ms, difference {(large[name] - small[name]) * 1000:.0f} ms")
    print(f"plot redraw: {'maximised' if maximised else 'first-start size'}, "
          f"load average {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
