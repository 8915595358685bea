"""The unit ledger shared by several stations: rows appended whole, one
header, by the programs' own ledger writer (tests/win/ledger_append.cpp)."""

import csv
import io
import os
import queue
import signal
import subprocess
import threading

from harness import BIN_DIR, WINE64, Failure, wine_env

APPENDER = os.path.join(BIN_DIR, "ledger_append.exe")
HEADER = ["Time", "Tool", "Tool version", "Unit", "Layout or device", "Profile or buttons", "Verdict",
          "Reasons", "Keys tested", "Keys in profile"]
ROWS = 1000
READY_TIMEOUT = 30
RUN_TIMEOUT = 90


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def start_appender(t, ledger, tag, gate):
    if not os.path.isfile(APPENDER):
        raise Failure(f"{APPENDER} is not built (win64 preset)")
    t.log(f"start ledger_append {tag}")
    proc = subprocess.Popen([WINE64, APPENDER, windows_path(ledger), str(ROWS), tag, windows_path(gate)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=wine_env(),
                            start_new_session=True)
    lines = queue.Queue()
    threading.Thread(target=lambda: [lines.put(l.decode(errors="replace").strip()) for l in proc.stdout],
                     daemon=True).start()
    return proc, lines


def end(proc):
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait(timeout=5)


def test_two_stations_append_1000_rows_each(t):
    ledger = os.path.join(t.dir, "shared ledger.csv")
    gate = os.path.join(t.dir, "go")
    for old in (ledger, gate):
        if os.path.exists(old):
            os.remove(old)
    procs = []
    try:
        for tag in ("A", "B"):
            procs.append(start_appender(t, ledger, tag, gate))
        for proc, lines in procs:
            try:
                first = lines.get(timeout=READY_TIMEOUT)
            except queue.Empty:
                raise Failure(f"an appender (pid {proc.pid}) did not get ready within {READY_TIMEOUT} s")
            if first != "ready":
                raise Failure(f"appender said {first!r}, not ready")
        open(gate, "w").close()  # both start appending now
        for proc, lines in procs:
            try:
                proc.wait(timeout=RUN_TIMEOUT)
            except subprocess.TimeoutExpired:
                raise Failure(f"an appender (pid {proc.pid}) still runs after {RUN_TIMEOUT} s")
            summary = lines.get(timeout=5) if proc.returncode is not None else ""
            t.log(f"appender pid {proc.pid}: exit {proc.returncode}, {summary}; {proc.stderr.read()[:500]!r}")
            if proc.returncode != 0:
                raise Failure(f"an appender ended with exit code {proc.returncode}: {summary}")
    finally:
        for proc, _ in procs:
            end(proc)

    data = open(ledger, "rb").read()
    lines = data.split(b"\r\n")
    if lines[-1] != b"":
        raise Failure(f"the ledger does not end in CR LF: {lines[-1][:80]!r}")
    if any(b"\n" in line or b"\r" in line for line in lines):
        raise Failure("a line of the ledger has a bare CR or LF: a row was torn")
    table = list(csv.reader(io.StringIO(data.decode("utf-8"), newline="")))
    if table[0] != HEADER:
        raise Failure(f"first line is not the header: {table[0]}")
    rows = table[1:]
    headers = sum(1 for row in rows if row == HEADER)
    bad = [row for row in rows if len(row) != len(HEADER) or row[1] != "Taplore"]
    units = sorted(row[3] for row in rows)
    expected = sorted(f"{tag}-{i}" for tag in "AB" for i in range(1, ROWS + 1))
    # How far the two runs overlapped: changes between A's and B's rows.
    switches = sum(1 for a, b in zip(rows, rows[1:]) if a[3][0] != b[3][0])
    t.log(f"{len(rows)} rows, {headers} extra headers, {len(bad)} malformed, {switches} switches between stations")
    if headers or bad:
        raise Failure(f"{headers} extra headers, {len(bad)} malformed rows (first: {bad[:1]})")
    if units != expected:
        missing = sorted(set(expected) - set(units))[:5]
        raise Failure(f"{len(rows)} rows, not {2 * ROWS} whole rows, one per unit; missing e.g. {missing}")
