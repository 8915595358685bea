#!/usr/bin/env python3
"""Opening a large report-rate log under Wine: how fast the window reads it
and how long the window keeps a message waiting meanwhile.

    bench/log_load_bench.py [--mb 100] [--reps 3]

Needs the win64 build and the e2e prefix (tests/stages/e2e.sh makes both).
Trackmere's Report rate window opens a log of --mb MB as Save writes it (1 kHz
motion, times rising); while it loads, a second wintest sends the window a
WM_NULL every 10 ms and times each answer; the
same probe of the idle live window for 8 s before it is the reference. Read rate: the file's size over
the time from the file box's OK to the status line saying it loaded. Against
it, the same bytes read by Python (the disk's and the page cache's share).
Prints figures; passes or fails on nothing."""

import os
import statistics
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import harness  # noqa: E402
import test_trackmere_rate as rate_tests  # noqa: E402


def write_log(path, megabytes):
    lines = [b"HID mouse (VID 046D, PID C08B)\r\n400\r\nxCount,yCount,Time (ms),buttonflags\r\n"]
    size, i, t = len(lines[0]), 0, 0.0
    while size < megabytes * 1_000_000:
        t += 0.95 + (i * 7919 % 1001) / 10000
        line = b"%d,%d,%.4f,%d\r\n" % (i % 7 - 3, i % 5 - 2, t, 1 if i % 1000 == 0 else 2 if i % 1000 == 60 else 0)
        lines.append(line)
        size += len(line)
        i += 1
    with open(path, "wb") as f:
        f.write(b"".join(lines))
    return i


def cpu_seconds(pid):
    """User and system CPU time of a process so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def one_run(t, path, rows):
    app = t.start("Trackmere.exe", rate_tests.TITLE)
    rate = rate_tests.open_rate(t, app)
    probe = harness.WinTest()
    answers = {}

    def ping():
        answers.update(probe.call("responsive", rate_tests.RATE, 8000, 10, timeout=40))
    try:
        probe.call("ping", timeout=60)
        # The reference: the same window, live and idle, probed as long.
        idle = probe.call("responsive", rate_tests.RATE, 8000, 10, timeout=40)
        name = os.path.basename(path)
        rate.click(rate_tests.OPEN)
        t.wintest("wait", "Open CSV log", 10000, timeout=15)
        t.wintest("settext", "Open CSV log", 0x47C, rate_tests.win_path(path))
        pinger = threading.Thread(target=ping)
        pinger.start()
        started, cpu = time.monotonic(), cpu_seconds(app.pid)
        t.wintest("click", "Open CSV log", 1)
        done = f"{name}: Loaded {rows} reports. Reset returns to live input."
        t.wait_until(lambda: rate.text(rate_tests.STATUS) == done, "the log loaded", timeout=120)
        seconds, cpu = time.monotonic() - started, cpu_seconds(app.pid) - cpu
        pinger.join(timeout=40)
    finally:
        probe.stop()
        app.close()
    return seconds, cpu, answers, idle


def main():
    megabytes = int(sys.argv[sys.argv.index("--mb") + 1]) if "--mb" in sys.argv else 100
    reps = int(sys.argv[sys.argv.index("--reps") + 1]) if "--reps" in sys.argv else 3
    out = os.path.join(harness.OUT_DIR, "bench-log-load")
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, "large.csv")
    rows = write_log(path, megabytes)
    size = os.path.getsize(path)
    display = harness.Display("1600x1200x24")
    os.environ["DISPLAY"] = display.name
    server = harness.WinTest()
    runs = []
    try:
        server.call("ping", timeout=60)
        for rep in range(reps):
            t = harness.Test(f"bench-log-load-{rep}", display.name, server, out)
            try:
                runs.append(one_run(t, path, rows))
            finally:
                t.finish()
        started = time.monotonic()
        with open(path, "rb") as f:
            while f.read(1 << 16):
                pass
        python_seconds = time.monotonic() - started
    finally:
        server.stop()
        if not harness.wineserver("-w", timeout=15):
            harness.wineserver("-k")
        display.stop()
        os.remove(path)
    for seconds, cpu, answers, idle in runs:
        print(f"log load: {size / 1e6:.1f} MB, {rows} rows in {seconds:.2f} s: {size / 1e6 / seconds:.1f} MB/s, "
              f"{cpu:.2f} CPU-s in Trackmere ({size / 1e6 / max(cpu, 0.01):.0f} MB per CPU-s); "
              f"WM_NULL answered {answers.get('sent')} times, longest {answers.get('max_ms')} ms, "
              f"mean {answers.get('mean_ms')} ms, {answers.get('failed')} unanswered; "
              f"idle before: longest {idle.get('max_ms')} ms, mean {idle.get('mean_ms')} ms")
    mbps = statistics.median(size / 1e6 / s for s, _, _, _ in runs)
    longest = max(float(a.get("max_ms", "nan")) for _, _, a, _ in runs)
    print(f"log load: median {mbps:.1f} MB/s, longest wait for an answer {longest:.1f} ms; "
          f"Python reads the same file at {size / 1e6 / python_seconds:.0f} MB/s; load average {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
