"""The Report rate window opened again and again on a machine that busy
processes keep loaded: each time, from the first look on, its status line
says what the raw-input reader is doing (starting, slow to start, reading)
and is never empty; each time the reader comes to read, and counts a report.

The busy processes are this test's own: started here, ended by their PIDs."""

import copy
import os
import subprocess
import sys
import time

from harness import Failure
from test_trackmere_rate import IDM_RATE, RATE, REPORTS, STATUS, TITLE, mouse

OPENS = 10
READING = "Reading raw input from every mouse."
STARTING = "Starting the raw-input reader..."


def busy_processes():
    """One busy loop a core (at most 8): the reader's process starts while
    every core has work."""
    count = min(os.cpu_count() or 2, 8)
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def end(processes):
    for p in processes:
        if p.poll() is None:
            p.kill()
    for p in processes:
        p.wait(timeout=10)


def test_the_status_says_what_the_reader_does_at_every_start_on_a_loaded_machine(t):
    app = t.start("Trackmere.exe", TITLE)
    busy = busy_processes()
    try:
        for n in range(OPENS):
            with t.step(f"opening {n + 1} of {OPENS}"):
                app.syscommand(IDM_RATE)
                t.wintest("wait", RATE, 15000, timeout=20)
                view = copy.copy(app)
                view.title = RATE
                seen = []

                def reading():
                    text = view.text(STATUS)
                    if not seen or seen[-1] != text:
                        seen.append(text)
                    if not text:
                        raise Failure(f"the status line is empty (said so far: {seen})")
                    # wintest asks the text's length, then the text: a line that
                    # changed in between reads as the new text cut to the old length.
                    cut = READING.startswith(text) or STARTING.startswith(text)
                    if not text.startswith((STARTING, READING)) and not cut:
                        raise Failure(f"the status line says {text!r} (said so far: {seen})")
                    return text == READING
                t.wait_until(reading, "the reader to read", timeout=30, detail=lambda: f"said {seen}")
                t.log(f"opening {n + 1}: the status said {seen}")
                before = int(view.text(REPORTS))
                mouse(t, "wheel", 1, 0, 120)  # no pointer motion: nothing of Wine's own
                t.wait_until(lambda: int(view.text(REPORTS)) > before, "the notch counted", timeout=15,
                             detail=lambda: view.text(REPORTS))
                t.wintest("close", RATE)
                t.wintest("gone", RATE, 15000, timeout=20)
    finally:
        end(busy)
    app.close()


def test_a_reader_that_cannot_be_started_says_why_and_reset_tries_again(t):
    """The program runs from a copy that is then renamed: the reader's process
    (the same exe, by the path it was started from) cannot be created. The
    status line says so with the system's error, after one more try, where
    an empty line was; with the file back, Reset starts the reader."""
    import re
    import shutil
    from harness import BIN_DIR
    moved, away = os.path.join(t.dir, "Moved.exe"), os.path.join(t.dir, "Away.exe")
    shutil.copyfile(os.path.join(BIN_DIR, "Trackmere.exe"), moved)
    app = t.start(moved, TITLE)
    os.rename(moved, away)
    try:
        app.syscommand(IDM_RATE)
        t.wintest("wait", RATE, 15000, timeout=20)
        view = copy.copy(app)
        view.title = RATE
        pattern = (r"The raw-input reader could not be started \(system error \d+\)\. "
                   r"Reset tries again; Open CSV shows a log's figures\.")
        t.wait_until(lambda: re.fullmatch(pattern, view.text(STATUS)), "the reader's failure said",
                     timeout=10, detail=lambda: view.text(STATUS))
        # Painted once the window has drawn its controls, not when it first goes idle.
        t.wait_until(lambda: view.text(1162) == "0", "the tilt figures drawn", timeout=10)
        time.sleep(0.5)
        t.screenshot("not-started")
    finally:
        os.rename(away, moved)
    view.click(1108)  # Reset
    view.expect_text(STATUS, READING, timeout=30)
    app.close()
