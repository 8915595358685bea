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
                    if not text.startswith((STARTING, READING)):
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
