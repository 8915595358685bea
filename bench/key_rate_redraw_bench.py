#!/usr/bin/env python3
"""Taplore's Keyboard timing window redrawn over many gaps, under Wine.

    bench/key_rate_redraw_bench.py [--reps 5] [--presses 100000]

Needs the win64 build and the e2e prefix (tests/stages/e2e.sh makes both).
With the Keyboard timing window open, Taplore gets N presses of two keys in
turn as physical keys through XTest (each released before the next), one
every 3 ms, as fast as it takes them under Wine; then, --reps times, wintest chooses
another rate in the fit list and has both plots painted (wintest paint):
the window reads the rate again and draws both plots. The reference is the
same after 300 presses, in the same run; both at the window's first size and
maximised. Trackmere's budget for a choice and both plots drawn is in
bench/README.md. Prints figures; passes or fails on nothing."""

import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402
from test_taplore_keyrate import GAPS, RATE_TITLE, open_rate_window  # noqa: E402
from test_taplore_layouts import PhysicalKeys, X, xtest  # noqa: E402
from test_taplore_timing import EXE, TITLE  # noqa: E402

FIT_RATE, GAP_PLOT, FIT_PLOT = 1159, 1157, 1160


def press(t, app, presses, step=0.003):
    """`presses` presses of two keys in turn, one every `step` seconds (as
    fast as Taplore takes them under Wine: each event costs it about 1 ms)."""
    keys = PhysicalKeys(t)
    codes = [keys.codes["AC01"], keys.codes["AC02"]]
    app.x_focus()
    started = time.monotonic()
    try:
        for i in range(presses):
            due = started + i * step
            while time.monotonic() < due:
                pass
            for kind in (X.KeyPress, X.KeyRelease):
                xtest.fake_input(keys.display, kind, codes[i & 1])
            keys.display.sync()
    finally:
        keys.close()
    t.log(f"{presses} presses sent in {time.monotonic() - started:.1f} s")


def settled(t, window):
    """Waits until the gaps line stops changing (the window reads again four
    times a second while gaps come)."""
    last = None
    deadline = time.monotonic() + 300
    while time.monotonic() < deadline:
        time.sleep(1.0)
        text = window.text(GAPS)
        if text == last:
            return text
        last = text
    raise harness.Failure("the gaps never settled")


def redraws(t, window, reps):
    samples = []
    for i in range(reps):
        started = time.monotonic()
        window.choose(FIT_RATE, 1 + i % 7)
        window.idle()
        for plot in (GAP_PLOT, FIT_PLOT):
            t.wintest("paint", RATE_TITLE, plot)
        samples.append(time.monotonic() - started)
    return statistics.median(samples)


def one_run(t, presses, reps):
    subprocess.run(["xset", "r", "off"], env=t.x_env, check=True, timeout=10)
    app = t.start(EXE, TITLE)
    try:
        window = open_rate_window(t, app)
        press(t, app, presses)
        gaps = settled(t, window)
        t.wintest("activate", RATE_TITLE)
        window.idle()
        first = redraws(t, window, reps)
        window.syscommand(0xF030)  # SC_MAXIMIZE
        window.expect_window(maximized=True)
        window.idle()
        large = redraws(t, window, reps)
        return gaps, first, large
    finally:
        subprocess.run(["xset", "r", "on"], env=t.x_env, check=True, timeout=10)
        app.close()


def main():
    reps = int(sys.argv[sys.argv.index("--reps") + 1]) if "--reps" in sys.argv else 5
    presses = int(sys.argv[sys.argv.index("--presses") + 1]) if "--presses" in sys.argv else 100_000
    out = os.path.join(harness.OUT_DIR, "bench-key-rate-redraw")
    display = harness.Display("1600x1200x24")
    os.environ["DISPLAY"] = display.name
    server = harness.WinTest()
    results = []
    try:
        server.call("ping", timeout=60)
        for n in (300, presses):
            t = harness.Test(f"bench-key-rate-redraw-{n}", display.name, server, out)
            t.forget_remembered_places()
            try:
                results.append((n, *one_run(t, n, reps)))
            finally:
                t.finish()
    finally:
        server.stop()
        if not harness.wineserver("-w", timeout=15):
            harness.wineserver("-k")
        display.stop()
    for n, gaps, first, large in results:
        print(f"keyboard timing redraw: {n} presses ({gaps}): first size {first * 1000:.0f} ms, "
              f"maximised {large * 1000:.0f} ms")
    print(f"keyboard timing redraw: load average {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
