#!/usr/bin/env python3
"""Takes the guides' screenshots (docs/): the real programs (win64 build) under wine64
on a private Xvfb, one PNG per row of SHOTS, cropped to the window.

    scripts/screenshots.sh [--out DIR] [FILTER...]     (builds, boots Wine, then this)
    scripts/screenshots.py [--out DIR] [FILTER...]     (win64 built, prefix booted)

DIR defaults to docs/. A FILTER keeps the rows whose file name contains it.
Ends with "screenshots: N taken, N failed".

A new window gets its picture by one more row in SHOTS: the file, the program,
the title of its main window, and, for a window other than the main one, a
function that opens it and returns its title (see `about_box`).
"""

import argparse
import os
import subprocess
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
REPO_ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(REPO_ROOT, "tests", "e2e"))
import harness  # noqa: E402

# A common bench PC's screen; Trackmere opens maximised and fills it.
SCREEN = "1024x768x24"

TAPLORE = "Ostrel Taplore V1.4 by Brannoc"
TRACKMERE = "Trackmere V0.1"


def some_keys_tested(t, app):
    """A few keys pressed and released (Esc, F1, W, A, S, D, Space, the
    arrows), so that the picture shows tested keys and a count."""
    t.keys("0x1B:0x01", "0x70:0x3B", "0x57:0x11", "0x41:0x1E", "0x53:0x1F", "0x44:0x20",
           "0x20:0x39", "0x25:0x4B:e", "0x26:0x48:e", "0x27:0x4D:e", "0x28:0x50:e")
    app.expect_text(1006, "11")
    return app.title


def a_short_run(t, app):
    """Start, a little motion and two wheel notches up, so that the read-outs
    and the path show something."""
    app.x_focus()
    app.expect_window(foreground=True)
    t.mouse_move_to(600, 450)
    time.sleep(0.3)
    app.set_text(1013, "-")  # X sum: the new run's reset shows as "0"
    app.click(1002)  # &Start
    app.expect_text(1013, "0")
    app.expect(1003, enabled=True)
    for dx, dy in ((40, 10), (30, 30), (-20, 40), (-60, -10)):
        t.mouse_move(dx, dy)
        time.sleep(0.1)
    t.wheel(2)
    app.expect_text(1006, "2")
    app.expect_text(1013, "-10")
    return app.title


def report_rate_window(t, app):
    """The Report rate window (system menu) after 400 moves paced at 2 ms by
    SendInput and two wheel notches. The main window is restored and the
    pointer sits in the screen's far corner: each SendInput move warps the X
    pointer, and a pointer crossing our windows gives Wine's own extra input."""
    app.syscommand(0xF120)  # SC_RESTORE
    app.idle()
    t.mouse_move_to(1023, 767)
    app.syscommand(0x0020)  # "&Report rate..."
    t.wintest("wait", "Report rate", 10000, timeout=15)
    t.wait_until(lambda: t.wintest("state", "Report rate", 1102)["text"]
                 == "Reading raw input from every mouse.", "the reader to run", 20)
    t.wintest("mouse", "move", 400, 2000, 3, 2, timeout=60)
    t.wintest("mouse", "wheel", 2, 20000, 120, timeout=60)
    t.wait_until(lambda: int(t.wintest("state", "Report rate", 1110)["text"] or 0) >= 402,
                 "the reports to arrive", 30)
    return "Report rate"


def mouse_verdict(t, app):
    """The Report rate window's verdict panel on a bench: a unit ID, an
    expected rate of 1000 Hz, motion and a notch each way, no button pressed
    yet: FAIL in red with its reasons."""
    report_rate_window(t, app)
    t.wintest("mouse", "wheel", 1, 20000, -120, timeout=60)
    t.wintest("settext", "Report rate", 1303, "SN-0042")
    t.wintest("choose", "Report rate", 1302, 4)  # 1000 Hz
    return "Report rate"


def key_timing_window(t, app):
    """The Key timing window (system menu) with a failing unit: after real X
    keys, W, A, S, D held together, A pressed again 8 ms after its release
    (the threshold raised to 100 ms, as X keys arrive with some ms of their
    own), a few keys typed; FAIL in red with its reasons (a chattering key,
    untested keys)."""
    app.syscommand(0x0020)  # "按键计时(&T)..."
    t.wintest("wait", "Key timing", 10000, timeout=15)
    # The threshold applies when complete: here, as the focus leaves its box
    # for the keyboard window.
    t.wintest("setfocus", "Key timing", 1101)
    t.wintest("settext", "Key timing", 1101, "100")
    # Keys typed into the box go to it: the keyboard window is activated again.
    t.wintest("activate", app.title)
    app.expect_window(foreground=True)
    app.x_focus()
    t.xdotool("keydown", "w", "keydown", "a", "keydown", "s", "keydown", "d", "sleep", "0.15",
              "keyup", "w", "keyup", "s", "keyup", "d", "keyup", "a", "sleep", "0.008",
              "keydown", "a", "sleep", "0.09", "keyup", "a")
    t.xdotool("key", "--delay", "120", "Escape", "F1", "space", "Left", "Right")
    t.wait_until(lambda: len(t.wintest("listview", "Key timing", 1109)["rows"]) == 9, "nine keys listed", 10)
    t.wait_until(lambda: t.wintest("state", "Key timing", 1119)["text"] == "FAIL", "the unit failing", 10)
    t.wintest("activate", "Key timing")  # in front of the keyboard window again
    return "Key timing"


def keyboard_timing_window(t, app):
    """The Keyboard timing window (system menu) after physical keys on a
    125 Hz grid, with chords whose second key comes a poll later (a board
    that splits chords: the session proves it)."""
    from test_taplore_keyrate import KEY_RATE_COMMAND, RATE_TITLE, typed_on_a_grid
    app.syscommand(KEY_RATE_COMMAND)
    t.wintest("wait", RATE_TITLE, 10000, timeout=15)
    sender = typed_on_a_grid(t, 0.008, strokes=240, spacing=(5, 12), hold=2, split_chords=14)
    subprocess.run(["xset", "r", "off"], env=t.x_env, check=True, timeout=10)
    try:
        app.x_focus()
        sender.send()
    finally:
        subprocess.run(["xset", "r", "on"], env=t.x_env, check=True, timeout=10)
        sender.close()
    app.idle()
    time.sleep(0.6)  # the window reads again four times a second
    t.wintest("activate", RATE_TITLE)
    return RATE_TITLE


def plots_window(plot_type, style=0, compare=False):
    """The Report rate window on the made-up log with holes, opened with
    Open CSV..., its left plot of `plot_type` (index in the Plot list) drawn
    in `style`; with `compare`, the log without faults compared with it."""
    def open_it(t, app):
        logs = os.path.join(REPO_ROOT, "tests", "e2e", "logs")
        title = "Report rate"
        app.syscommand(0xF120)  # SC_RESTORE
        app.syscommand(0x0020)  # "&Report rate..."
        t.wintest("wait", title, 10000, timeout=15)
        for button, box, log in [(1107, "Open CSV log", "diagnostics-faulty.csv")] + \
                ([(1506, "Compare with log", "diagnostics-clean.csv")] if compare else []):
            open_log_with_box(t, title, button, box, os.path.join(logs, log))
        t.wait_until(lambda: t.wintest("state", title, 1110)["text"] == "2231", "the log's figures", 20)
        t.wintest("choose", title, 1500, plot_type)
        t.wintest("choose", title, 1502, style)
        return title
    return open_it


def write_8khz_log(path, seconds=10):
    """An 8 kHz mouse moved by a hand for `seconds`: strokes right and left,
    their speed rising and falling, each report's time a little off the
    0.125 ms grid, and now and then a report late by most of a poll."""
    import math
    import random
    rng = random.Random(8000)
    with open(path, "w", newline="") as f:
        f.write("8 kHz gaming mouse\r\n1600\r\nxCount,yCount,Time (ms),buttonflags\r\n")
        carry_x = carry_y = 0.0
        for i in range(int(seconds * 8000)):
            ms = i * 0.125 + rng.uniform(-0.01, 0.01) + (0.09 if rng.random() < 0.002 else 0)
            phase = (i / 8000.0) % 1.0  # one stroke a second: out and back
            speed = math.sin(math.pi * phase) ** 2 * 6.0  # counts a report at its fastest
            carry_x += speed * (1 if (i // 8000) % 2 == 0 else -1)
            carry_y += speed * 0.2
            x, y = int(carry_x), int(carry_y)
            carry_x -= x
            carry_y -= y
            f.write(f"{x},{y},{max(ms, 0):.4f},0\r\n")


def maximised_8khz(t, app):
    """The Report rate window maximised on an 8 kHz log of 10 s."""
    log = os.path.join(t.dir, "8khz.csv")
    write_8khz_log(log)
    title = "Report rate"
    app.syscommand(0xF120)  # SC_RESTORE
    app.syscommand(0x0020)  # "&Report rate..."
    t.wintest("wait", title, 10000, timeout=15)
    open_log_with_box(t, title, 1107, "Open CSV log", log)
    t.wait_until(lambda: t.wintest("state", title, 1110)["text"] == "80000", "the log's figures", 30)
    t.wintest("syscmd", title, 0xF030)  # SC_MAXIMIZE
    t.wait_until(lambda: t.wintest("window", title)["maximized"], "maximised", 10)
    return title


def large_plot(t, app):
    """The 8 kHz log's velocity plot in a window of its own (Show large...)."""
    maximised_8khz(t, app)
    t.wintest("syscmd", "Report rate", 0xF120)  # SC_RESTORE
    t.wintest("choose", "Report rate", 1500, 7)  # x and y velocity
    t.wintest("choose", "Report rate", 1502, 1)  # lines
    t.wintest("command", "Report rate", 1512)  # "Show large..."
    t.wintest("wait", "Large plot", 10000, timeout=15)
    return "Large plot"


def open_log_with_box(t, title, button, box, path):
    """Clicks Open CSV... (or Compare with log...) and answers its box."""
    t.wintest("command", title, button)  # posted: the box opens modal
    t.wintest("wait", box, 10000, timeout=15)
    t.wintest("settext", box, 0x47C, "Z:" + os.path.abspath(path).replace("/", "\\"))
    t.wintest("click", box, 1)
    t.wintest("gone", box, 10000, timeout=15)


def bench_verdict(t, app):
    """The Key timing window on a bench: the Tenkeyless profile chosen in its
    combo, a unit's serial number, and the 87 keys of a tenkeyless board
    pressed through X (Scroll Lock and Caps Lock twice: see
    tests/e2e/test_taplore_bench.py)."""
    import test_taplore_bench as bench  # noqa: E402 - the e2e helpers
    app.syscommand(0x0020)  # "按键计时(&T)..."
    t.wintest("wait", "Key timing", 10000, timeout=15)
    window = harness.App.__new__(harness.App)
    window.t, window.exe, window.title = t, app.exe, "Key timing"
    window.choose(bench.PROFILE, 2)  # Tenkeyless
    window.set_text(bench.UNIT, "KB-2026-0042")
    t.wintest("activate", app.title)
    app.expect_window(foreground=True)
    bench.press_tkl_keys(app)
    t.wait_until(lambda: window.text(bench.VERDICT) == "PASS", "PASS", 20)
    t.wintest("activate", "Key timing")
    return "Key timing"


def diagnostics_window(t, app):
    """The Diagnostics window (the Report rate window's system menu) on the
    made-up faulty log of the end-to-end tests, which /load opened."""
    t.wintest("wait", "Report rate", 10000, timeout=15)
    t.wait_until(lambda: t.wintest("state", "Report rate", 1110)["text"] not in ("", "0"),
                 "the log to load", 30)
    t.wintest("syscmd", "Report rate", 0x0140)  # "&Diagnostics..."
    t.wintest("wait", "Diagnostics", 10000, timeout=15)
    t.wintest("settext", "Diagnostics", 1430, "100")
    return "Diagnostics"


def about_box(title):
    """Opens the About box from the system menu (command 16); its title."""
    def open_it(t, app):
        app.syscommand(16)
        return title
    return open_it


# (file under DIR, program, title of its main window, what to do before the
# picture: None, or a function (t, app) that returns the title of the window
# to take[, the program's command-line arguments]).
SHOTS = [
    ("taplore.png", "Taplore.exe", TAPLORE, some_keys_tested),
    ("taplore-about.png", "Taplore.exe", TAPLORE, about_box("关于 Taplore")),
    ("taplore-key-timing.png", "Taplore.exe", TAPLORE, key_timing_window),
    ("taplore-bench-verdict.png", "Taplore.exe", TAPLORE, bench_verdict),
    ("taplore-keyboard-timing.png", "Taplore.exe", TAPLORE, keyboard_timing_window),
    ("trackmere.png", "Trackmere.exe", TRACKMERE, a_short_run),
    ("trackmere-about.png", "Trackmere.exe", TRACKMERE, about_box("About Trackmere")),
    ("trackmere-report-rate.png", "Trackmere.exe", TRACKMERE, report_rate_window),
    ("trackmere-plot-interval.png", "Trackmere.exe", TRACKMERE, plots_window(0)),
    ("trackmere-plot-velocity.png", "Trackmere.exe", TRACKMERE, plots_window(7, style=1)),
    ("trackmere-plot-path.png", "Trackmere.exe", TRACKMERE, plots_window(8, style=2)),
    ("trackmere-plot-compare.png", "Trackmere.exe", TRACKMERE, plots_window(1, compare=True)),
    ("trackmere-verdict.png", "Trackmere.exe", TRACKMERE, mouse_verdict),
    ("trackmere-report-rate-8khz.png", "Trackmere.exe", TRACKMERE, maximised_8khz),
    ("trackmere-plot-large.png", "Trackmere.exe", TRACKMERE, large_plot),
    ("trackmere-diagnostics.png", "Trackmere.exe", TRACKMERE, diagnostics_window,
     ("/load", "Z:" + os.path.join(REPO_ROOT, "tests", "e2e", "logs", "diagnostics-faulty.csv").replace("/", "\\"))),
]


def take(t, out_dir, file, exe, title, prepare, args=()):
    app = t.start(exe, title, args=args)
    shown = prepare(t, app) if prepare else title
    t.wintest("wait", shown, 10000, timeout=15)
    t.wintest("idle", shown, 10000, timeout=15)
    time.sleep(0.5)  # let Wine put the last paint on the X screen
    x, y, w, h = t.wintest("window", shown)["rect"]
    # Only what is on the screen: a window partly off it is clipped.
    sw, sh = (int(v) for v in SCREEN.split("x")[:2])
    x0, y0 = max(x, 0), max(y, 0)
    w, h = min(x + w, sw) - x0, min(y + h, sh) - y0
    path = os.path.join(out_dir, file)
    # -strip leaves out the time stamps, so an unchanged picture gives the same file.
    subprocess.run(["import", "-display", t.display, "-window", "root",
                    "-crop", f"{w}x{h}+{x0}+{y0}", "+repage", "-strip", path],
                   check=True, capture_output=True, timeout=30)
    t.log(f"took {path} ({w}x{h})")
    if shown != title:  # a modal window first, so the program can close
        t.wintest("close", shown, check=False)
        t.wintest("gone", shown, 5000, check=False, timeout=10)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("filters", nargs="*")
    parser.add_argument("--out", default=os.path.join(REPO_ROOT, "docs"))
    options = parser.parse_args()
    out_dir = os.path.abspath(options.out)
    os.makedirs(out_dir, exist_ok=True)
    rows = [r for r in SHOTS if not options.filters or any(f in r[0] for f in options.filters)]

    display = harness.Display(SCREEN)
    os.environ["DISPLAY"] = display.name
    server = harness.WinTest()
    taken = failed = 0
    try:
        server.call("ping", timeout=60)
        for file, exe, title, prepare, *args in rows:
            name = "screenshot." + os.path.splitext(file)[0]
            t = harness.Test(name, display.name, server, os.path.join(harness.OUT_DIR, name))
            t.forget_remembered_places()  # each window at its first-start size and place
            try:
                path = take(t, out_dir, file, exe, title, prepare, *args)
                print(f"ok   {path}")
                taken += 1
            except Exception as e:  # noqa: BLE001 - one failed row must not stop the others
                detail = str(e) if isinstance(e, harness.Failure) else traceback.format_exc()
                print(f"FAIL {file}: {detail.rstrip()}\n  log: {t.log_path}")
                failed += 1
            problems = t.finish()
            if problems:
                print(f"FAIL {file}: {'; '.join(problems)}")
                failed += 1
            sys.stdout.flush()
    finally:
        server.stop()
        if not harness.wineserver("-w", timeout=15):
            harness.wineserver("-k", timeout=15)
        display.stop()
    print(f"screenshots: {taken} taken, {failed} failed")
    return 1 if failed or not rows else 0


if __name__ == "__main__":
    sys.exit(main())
