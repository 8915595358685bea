"""The unit ledger shared by several stations: rows appended whole, one
header, a file held by another program retried and then reported, by the
programs' own ledger writer (tests/win/ledger_append.cpp); and a unit ID that
a spreadsheet would run as a formula, written by Taplore as text."""

import csv
import io
import os
import queue
import signal
import subprocess
import threading

from harness import BIN_DIR, SC_MINIMIZE, WINE64, Failure, wine_env

APPENDER = os.path.join(BIN_DIR, "ledger_append.exe")
HEADER = ["Time", "Tool", "Tool version", "Unit", "Layout or device", "Profile or buttons", "Verdict",
          "Reasons", "Keys tested", "Keys in profile", "Device", "Reason codes", "Station"]
ROWS = 1000
READY_TIMEOUT = 30
RUN_TIMEOUT = 90


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def start_appender(t, *args):
    """ledger_append.exe ARGS (paths as Windows paths); returns the process and
    a queue of its output lines."""
    if not os.path.isfile(APPENDER):
        raise Failure(f"{APPENDER} is not built")
    args = [windows_path(a) if a.startswith("/") else a for a in args]
    t.log(f"start ledger_append {' '.join(args)}")
    proc = subprocess.Popen([WINE64, APPENDER, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=wine_env(),
                            start_new_session=True)
    lines = queue.Queue()

    def read():
        for line in proc.stdout:
            lines.put(line.decode(errors="replace").strip())
        lines.put("")  # the end of its output

    threading.Thread(target=read, daemon=True).start()
    return proc, lines


def first_line(proc, lines, want):
    try:
        line = lines.get(timeout=READY_TIMEOUT)
    except queue.Empty:
        raise Failure(f"ledger_append (pid {proc.pid}) did not say {want!r} within {READY_TIMEOUT} s")
    if line != want:
        raise Failure(f"ledger_append said {line!r}, not {want!r}")


def finish(t, proc, lines):
    """Waits for the process to end; returns its exit code, summary and errors."""
    try:
        proc.wait(timeout=RUN_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"ledger_append (pid {proc.pid}) still runs after {RUN_TIMEOUT} s")
    try:
        summary = lines.get(timeout=5)
    except queue.Empty:
        summary = ""
    errors = proc.stderr.read().decode(errors="replace")
    t.log(f"ledger_append pid {proc.pid}: exit {proc.returncode}, {summary}; {errors[:500]!r}")
    return proc.returncode, summary, errors


def fresh(*paths):
    for path in paths:
        if os.path.exists(path):
            os.remove(path)


def end(proc):
    if proc.poll() is None:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait(timeout=5)


class Holder:
    """Another program with the ledger open as a spreadsheet has it (others
    may read, not write), from "holding" until let_go(), at most 30 s: the
    programs' writer meets a sharing violation and retries it for about 2 s."""

    def __init__(self, t, ledger, name="let go"):
        self.t = t
        self.gate = os.path.join(t.dir, name)
        fresh(self.gate)
        self.proc, self.lines = start_appender(t, ledger, "hold", self.gate)
        first_line(self.proc, self.lines, "holding")

    def holding(self):
        return self.proc.poll() is None

    def let_go(self):
        """Returns once the file is closed (the holder has ended)."""
        open(self.gate, "w").close()
        code, _, _ = finish(self.t, self.proc, self.lines)
        if code != 0:
            raise Failure(f"the holder ended with exit code {code}, not 0: it held the ledger past its 30 s")

    def end(self):
        end(self.proc)


def test_two_stations_append_1000_rows_each(t):
    ledger = os.path.join(t.dir, "shared ledger.csv")
    gate = os.path.join(t.dir, "go")
    fresh(ledger, gate)
    procs = []
    try:
        for tag in ("A", "B"):
            procs.append(start_appender(t, ledger, str(ROWS), tag, gate))
        for proc, lines in procs:
            first_line(proc, lines, "ready")
        open(gate, "w").close()  # both start appending now
        for proc, lines in procs:
            code, summary, _ = finish(t, proc, lines)
            if code != 0:
                raise Failure(f"an appender ended with exit code {code}: {summary}")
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
    units_in_order = [row[3] for row in rows if len(row) == len(HEADER)]
    units = sorted(units_in_order)
    expected = sorted(f"{tag}-{i}" for tag in "AB" for i in range(1, ROWS + 1))
    # How far the two runs overlapped: changes between A's and B's rows.
    tags = [unit[:1] for unit in units_in_order]
    switches = sum(1 for a, b in zip(tags, tags[1:]) if a != b)
    t.log(f"{len(rows)} rows, {headers} extra headers, {len(bad)} malformed, {switches} switches between stations")
    if headers or bad:
        raise Failure(f"{headers} extra headers, {len(bad)} malformed rows (first: {bad[:1]})")
    if units != expected:
        missing = sorted(set(expected) - set(units))[:5]
        raise Failure(f"{len(rows)} rows, not {2 * ROWS} whole rows, one per unit; missing e.g. {missing}")


def test_a_file_held_by_another_program_is_retried_then_reported(t):
    ledger = os.path.join(t.dir, "held ledger.csv")
    gate = os.path.join(t.dir, "let go")
    fresh(ledger, gate)
    procs = []
    try:
        procs.append(start_appender(t, ledger, "hold", gate))
        first_line(*procs[0], "holding")
        procs.append(start_appender(t, ledger, "1", "C"))
        code, summary, errors = finish(t, *procs[1])
        if code != 2 or "failed 1" not in summary:
            raise Failure(f"a held ledger gave exit code {code} ({summary}), not 2 and one failed row")
        if "in use by another program (error 32)" not in errors:
            raise Failure(f"the failure does not say that the file is in use: {errors!r}")
        if os.path.getsize(ledger) != 0:
            raise Failure("something was written into the held ledger")
        open(gate, "w").close()
        finish(t, *procs[0])
        procs.append(start_appender(t, ledger, "1", "D"))
        code, summary, _ = finish(t, *procs[2])
        if code != 0:
            raise Failure(f"the ledger let go of: exit code {code} ({summary})")
    finally:
        for proc, _ in procs:
            end(proc)
    rows = list(csv.reader(io.StringIO(open(ledger, encoding="utf-8", newline="").read(), newline="")))
    if len(rows) != 2 or rows[0] != HEADER or rows[1][3] != "D-1":
        raise Failure(f"the ledger holds {rows}, not the header and D-1")


def test_a_unit_id_that_is_a_formula_is_written_as_text(t):
    """A spreadsheet runs a cell that begins with =, +, - or @: such an ID,
    from /unit or typed into the Unit box, gets a leading ' in the ledger."""
    from test_taplore_bench import NEXT_UNIT, UNIT, fresh, ledger_rows
    from test_taplore_timing import EXE, TITLE, focus_keyboard_window, open_timing_window
    ledger = os.path.join(t.dir, "formula ledger.csv")
    fresh(ledger)
    app = t.start(EXE, TITLE, args=("/unit", "=SUM(1,2)", "/ledger", windows_path(ledger)))
    app.x_key("a")
    window = open_timing_window(t, app)
    window.click(NEXT_UNIT)
    window.set_text(UNIT, "@x")
    focus_keyboard_window(t, app)
    app.x_key("b")
    app.close()
    rows = ledger_rows(ledger)
    t.log(f"ledger: {rows}")
    if [r[3] for r in rows[1:]] != ["'=SUM(1,2)", "'@x"]:
        raise Failure(f"units {[r[3] for r in rows[1:]]}")


def make_fifo(t, name):
    """A named pipe in the test's folder, which Wine maps. On Windows a share
    that does not answer holds the open; under Wine the ledger's open of a
    named pipe fails at once (error 1, see tests/e2e/README.md), so this is
    a ledger that cannot be written, never one that hangs: the hang itself is
    the unit tests' (a fake file whose open blocks)."""
    path = os.path.join(t.dir, name)
    fresh(path)
    os.mkfifo(path)
    return path


def test_a_named_pipe_as_ledger_holds_up_no_key_and_gives_exit_code_2(t):
    """Taplore with a named pipe as its ledger: after "Next unit" the row's
    write fails off the window's thread; keys go on counting; the close says the row is not written and gives exit code 2."""
    from test_taplore_bench import BENCH_STATUS, COUNT, NEXT_UNIT
    from test_taplore_timing import EXE, IDOK, TIMING_TITLE, TITLE, focus_keyboard_window, open_timing_window
    fifo = make_fifo(t, "pipe ledger")
    app = t.start(EXE, TITLE, args=("/unit", "F-1", "/ledger", windows_path(fifo)))
    window = open_timing_window(t, app)
    focus_keyboard_window(t, app)
    app.x_key("a")
    app.expect_text(COUNT, "1")
    box = lambda: t.wintest("state", "Taplore", 0xFFFF, check=False)
    with t.step("Next unit: the row is not written, the window says why"):
        t.wintest("activate", TIMING_TITLE)
        window.click(NEXT_UNIT)
        t.wait_until(lambda: "Ledger not written" in (box().get("text") or ""), "the message box", timeout=20)
        t.wintest("click", "Taplore", IDOK)
        t.wait_until(lambda: "1 row waits" in window.text(BENCH_STATUS), "the status line",
                     detail=lambda: window.text(BENCH_STATUS))
    with t.step("keys go on counting: the hook is alive"):
        focus_keyboard_window(t, app)
        app.x_key("s", "d", "f")
        app.expect_text(COUNT, "3")
    with t.step("the close is bounded and says what was not written"):
        t.wintest("close", TITLE, check=False)
        t.wait_until(lambda: "not in the ledger" in (box().get("text") or ""), "the message box", timeout=20,
                     detail=lambda: box().get("text"))
        text = box().get("text")
        t.wintest("click", "Taplore", IDOK)
        app.expect_exit()
    t.log(f"message: {text!r}")
    if "2 rows are not in the ledger" not in text:  # the unit before Next unit, and the last
        raise Failure(f"the message {text!r}")
    if app.proc.returncode != 2:
        raise Failure(f"exit code {app.proc.returncode}, not 2")
