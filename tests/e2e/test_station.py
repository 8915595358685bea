"""The station figures for scripts (`/station LEDGER OUT`) in both tools: a
ledger of 100,000 rows of two tools and three stations, with quoted and
formula-safe IDs, rows without the newer columns, a second header and rows
that three stations appended at once through the programs' own ledger writer,
counted here a second time in Python, its own way; and the edges: an empty
ledger, one row, another tool's file, a ledger held by another program, a
ledger that is not there."""

import copy
import csv
import io
import os
import random
import re
import subprocess
import time

from harness import BIN_DIR, WINE64, Failure, wine_env
from test_ledger import end, finish, first_line, start_appender, windows_path

RUN_TIMEOUT = 120
TOOLS = ("Taplore", "Trackmere")
COUNTS = {"Taplore": 10, "Trackmere": 11}  # count columns between Reasons and Device
STATIONS = ("BENCH-1", "BENCH-2", "BENCH-3")
DAYS = ("2026-12-29", "2026-12-30", "2026-12-31", "2027-01-02", "2027-01-03")
OLD_DAY = "2026-12-28"  # rows written before Device, Reason codes and Station
# Each tool's reasons: (text, code).
REASONS = {
    "Taplore": [("3 keys untested", "untested"), ("1 key chatters", "chatter"), ("2 phantom releases", "phantom"),
                ("report rate 125 Hz below 1000 Hz", "rate")],
    "Trackmere": [("1 button untested", "untested"), ("2 buttons bounce", "bounce"), ("wheel up untested", "wheel"),
                  ("wheel down untested", "wheel"), ("x axis unmoved", "axis"), ("40 reports lost", "missing"),
                  ("2.50 % holes", "holes"), ("1 skipped poll", "skipped")],
}
# The words of an old row's reason and its code, as the README's table says.
OLD_WORDS = [("wheel", "wheel"), ("rate", "rate"), ("no keys to judge", "no-keys"), ("chatter", "chatter"),
             ("phantom", "phantom"), ("bounce", "bounce"), ("axis unmoved", "axis"), ("missing", "missing"),
             ("lost", "missing"), ("holes", "holes"), ("skipped poll", "skipped"), ("with motion", "click-motion"),
             ("untested", "untested")]
HEADER = ("Time,Tool,Tool version,Unit,Layout or device,Profile or buttons,Verdict,Reasons,Keys tested,"
          "Keys in profile,Chattering keys,Phantom releases,Judged layout,Layout set or followed,Report rate Hz,"
          "Rate gaps,Chords,Split chords,Device,Reason codes,Station\r\n")


def cell(text):
    """A text cell as the programs write it: formula-safe, then CSV-quoted."""
    if text and text[0] in "=+-@\t\r":
        text = "'" + text
    if any(c in text for c in ',"\r\n'):
        text = '"' + text.replace('"', '""') + '"'
    return text


def unit_id(rng, n):
    kind = n % 50
    if kind == 1:
        return f"SN,{n}"           # a comma: quoted
    if kind == 2:
        return f'12" panel {n}'    # a quote: doubled
    if kind == 3:
        return f"=SN{n}"           # a formula: made text with '
    if kind == 4:
        return f"-{n}"
    return f"SN-{n}"


def make_ledger(rows, seed=37):
    """A ledger of `rows` rows: the bytes, as several stations append them
    (each its own units in its own time order, in blocks that interleave)."""
    rng = random.Random(seed)
    queues = {s: [] for s in STATIONS}
    made = 0
    n = 0
    while made < rows:
        n += 1
        tool = TOOLS[n % 2]
        unit = "" if n % 97 == 0 else unit_id(rng, n)
        tests = 1 + (rng.random() < 0.25) + (rng.random() < 0.08)
        day_at = rng.randrange(len(DAYS) + 1)
        for k in range(tests):
            if made >= rows:
                break
            station = rng.choice(STATIONS)
            day = OLD_DAY if day_at == 0 else DAYS[min(day_at - 1 + (k > 0 and rng.random() < 0.3), len(DAYS) - 1)]
            stamp = f"{day} {rng.randrange(7, 19):02d}:{rng.randrange(60):02d}:{rng.randrange(60):02d}"
            if k > 0:  # a retest comes later than the test before it
                stamp = max(stamp, prev) if day == prev[:10] else stamp
            prev = stamp
            passed = rng.random() < (0.8 if k == 0 else 0.6)
            reasons = [] if passed else rng.sample(REASONS[tool], rng.randint(1, 2))
            text = ", ".join(r for r, _ in reasons)
            fields = [stamp, tool, "1.4.0.0", cell(unit), "US" if tool == "Taplore" else "Mouse A",
                      "Full size" if tool == "Taplore" else "5 buttons; wheel", "PASS" if passed else "FAIL", cell(text)]
            fields += [str(rng.randrange(200)) for _ in range(COUNTS[tool] if day != OLD_DAY else 6)]
            if day != OLD_DAY:
                fields += ["" if tool == "Taplore" else cell("=Mouse A"), " ".join(c for _, c in reasons),
                           cell(station)]
            queues[station].append(",".join(fields) + "\r\n")
            made += 1
    for q in queues.values():
        q.sort()  # each station appends in its own time order
    out = [HEADER]
    at = {s: 0 for s in STATIONS}
    while any(at[s] < len(queues[s]) for s in STATIONS):
        s = rng.choice([s for s in STATIONS if at[s] < len(queues[s])])
        take = rng.randint(1, 40)
        out += queues[s][at[s]:at[s] + take]
        at[s] += take
        if rng.random() < 0.0005:
            out.append("Time,Tool,Tool version,Unit\r\n")  # two files pasted together
    return "".join(out).encode("utf-8")


def unsafe(text):
    return text[1:] if len(text) >= 2 and text[0] == "'" and text[1] in "=+-@\t\r" else text


def count(data):
    """The figures counted from the file, with Python's own CSV reader:
    {(tool, group, day, station): figures}, rows read, rows skipped."""
    rows, skipped = [], 0
    for fields in csv.reader(io.StringIO(data.decode("utf-8-sig"), newline="")):
        if not fields or fields == [""]:
            continue
        if fields[:2] == ["Time", "Tool"]:
            continue
        if (len(fields) < 8 or not re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d", fields[0])
                or unsafe(fields[6]) not in ("PASS", "FAIL")):
            skipped += 1
            continue
        tool = unsafe(fields[1])
        k = COUNTS.get(tool)
        new = k is not None and len(fields) >= 8 + k + 3
        codes = fields[8 + k + 1].split() if new else []
        station = unsafe(fields[8 + k + 2]) if new else ""
        if not codes:
            for reason in unsafe(fields[7]).split(", "):
                if reason:
                    codes.append(next((c for w, c in OLD_WORDS if w in reason), "other"))
        passed = unsafe(fields[6]) == "PASS"
        if not passed and not codes:
            codes = ["other"]
        rows.append({"time": fields[0], "tool": tool, "unit": unsafe(fields[3]), "passed": passed, "codes": codes,
                     "day": fields[0][:10], "station": station, "index": len(rows)})
    figures = {}

    def groups_of(row):
        t, d, s = row["tool"], row["day"], row["station"]
        return [(t, "all", None, None), (t, "day", d, None), (t, "station", None, s), (t, "day and station", d, s)]

    def group(key):
        return figures.setdefault(key, {"units": 0, "first": 0, "final": 0, "tests": 0, "failed": 0, "codes": {}})

    units = {}
    for row in rows:
        key = (row["tool"], row["unit"]) if row["unit"] else ("", row["index"])
        units.setdefault(key, []).append(row)
        for g in groups_of(row):
            f = group(g)
            f["tests"] += 1
            if not row["passed"]:
                f["failed"] += 1
                for code in set(row["codes"]):
                    f["codes"][code] = f["codes"].get(code, 0) + 1
    for tests in units.values():
        tests.sort(key=lambda r: (r["time"], r["index"]))
        first, last = tests[0], tests[-1]
        for g in groups_of(first):
            f = group(g)
            f["units"] += 1
            f["first"] += first["passed"]
            f["final"] += last["passed"]
    return figures, len(rows), skipped


def parse_figures(text):
    """The program's text: {(tool, group, day, station): figures}, rows, skipped."""
    blocks = text.split("\r\n\r\n")
    head = dict(line.split(": ", 1) for line in blocks[0].split("\r\n")[1:] if line)
    out = {}
    for block in blocks[1:]:
        lines = [line for line in block.split("\r\n") if line]
        fields, reasons = {}, []
        for line in lines:
            name, value = line.split(": ", 1)
            if name == "Reason":
                m = re.fullmatch(r"(\S+) (\d+) \((\d+\.\d\d) %, cumulative (\d+\.\d\d) %\)", value)
                if not m:
                    raise Failure(f"a Reason line of another form: {line!r}")
                reasons.append((m[1], int(m[2]), m[3], m[4]))
            else:
                fields[name] = value
        key = (fields["Tool"], fields["Group"], fields.get("Day"), fields.get("Station"))
        out[key] = (fields, reasons)
    return out, int(head["Rows read"]), int(head["Rows skipped"].split()[0])


def yield_text(passed, units):
    if units == 0:
        return "none (no units)"
    return f"{passed} of {units} ({100 * passed / units:.2f} %)" + (" (few units)" if units < 20 else "")


def check_against_count(t, text, data):
    want, want_rows, want_skipped = count(data)
    got, rows, skipped = parse_figures(text)
    if (rows, skipped) != (want_rows, want_skipped):
        raise Failure(f"rows read {rows}, skipped {skipped}; counted {want_rows}, {want_skipped}")
    if set(got) != set(want):
        raise Failure(f"groups {sorted(set(got) ^ set(want), key=str)[:5]} in one and not the other")
    for key, f in want.items():
        fields, reasons = got[key]
        expect = {"Units tested": str(f["units"]), "First-pass yield": yield_text(f["first"], f["units"]),
                  "Yield after retests": yield_text(f["final"], f["units"]),
                  "Tests": f"{f['tests']}, {f['failed']} failed"}
        for name, value in expect.items():
            if fields.get(name) != value:
                raise Failure(f"{key}: {name} {fields.get(name)!r}, counted {value!r}")
        total = sum(f["codes"].values())
        order = sorted(f["codes"].items(), key=lambda kv: (-kv[1], kv[0]))
        running = 0
        pareto = []
        for code, n in order:
            running += n
            pareto.append((code, n, f"{100 * n / total:.2f}", f"{100 * running / total:.2f}"))
        if reasons != pareto:
            raise Failure(f"{key}: Pareto {reasons[:4]}, counted {pareto[:4]}")
    t.log(f"{len(want)} groups match the count: {want_rows} rows, {want_skipped} skipped")


def run_station(t, exe, ledger, out, timeout=RUN_TIMEOUT):
    """EXE /station LEDGER OUT: its exit code, OUT's text ("" when none) and
    what it said on the standard error; ended by its PID if it outlasts `timeout`."""
    if os.path.exists(out):
        os.remove(out)
    args = [WINE64, os.path.join(BIN_DIR, exe), "/station", windows_path(ledger), windows_path(out)]
    proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=wine_env(),
                            start_new_session=True)
    started = time.monotonic()
    try:
        _, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        end(proc)
        raise Failure(f"{exe} /station still runs after {timeout} s")
    text = open(out, encoding="utf-8", newline="").read() if os.path.exists(out) else ""
    err = err.decode(errors="replace")
    t.log(f"{exe} /station: exit {proc.returncode} in {time.monotonic() - started:.1f} s; stderr {err[-300:]!r}")
    return proc.returncode, text, err


def test_figures_of_100000_rows_match_an_independent_count(t):
    ledger = os.path.join(t.dir, "ledger.csv")
    appended = 3 * 50
    with open(ledger, "wb") as f:
        f.write(make_ledger(100_000 - appended))
    # Three stations append at once, through the programs' own writer.
    gate = os.path.join(t.dir, "go")
    procs = []
    try:
        for tag in ("S1", "S2", "S3"):
            procs.append(start_appender(t, ledger, "50", tag, gate))
        for proc, lines in procs:
            first_line(proc, lines, "ready")
        open(gate, "w").close()
        for proc, lines in procs:
            code, summary, _ = finish(t, proc, lines)
            if code != 0:
                raise Failure(f"an appender: exit {code} ({summary})")
    finally:
        for proc, _ in procs:
            end(proc)
    data = open(ledger, "rb").read()
    t.log(f"ledger: {len(data)} bytes")
    texts = []
    for exe in ("Taplore.exe", "Trackmere.exe"):
        with t.step(exe):
            code, text, _ = run_station(t, exe, ledger, os.path.join(t.dir, f"{exe}.txt"))
            if code != 0:
                raise Failure(f"exit code {code}: {text[:300]!r}")
            check_against_count(t, text, data)
            texts.append(text)
    if texts[0] != texts[1]:
        raise Failure("the two tools' figures of one ledger differ")
    got, rows, _ = parse_figures(texts[0])
    if rows != 100_000:
        raise Failure(f"{rows} rows read, not 100000")
    t.log(texts[0][:1500])


def test_the_edges_of_a_ledger(t):
    """An empty ledger, one row, a file of another kind, a ledger held by
    another program (a spreadsheet's way, and alone), none at all."""
    one = HEADER + "2027-01-03 09:00:00,Taplore,1.4.0.0,'=SN-1,US,Full size,FAIL,1 key chatters," + \
        "104,104,1,0,US,followed,1000,9,0,,,chatter,BENCH-1\r\n"
    other_log = "time_us,dx,dy,buttons,wheel\r\n0,1,0,0,0\r\n1000,1,0,0,0\r\n"
    cases = [
        ("empty", b"", 0, "Station figures\r\nRows read: 0\r\nRows skipped: 0\r\n"),
        ("one row", one.encode(), 0,
         "Station figures\r\nRows read: 1\r\nRows skipped: 0\r\n\r\nTool: Taplore\r\nGroup: all\r\n"
         "Units tested: 1\r\nFirst-pass yield: 0 of 1 (0.00 %) (few units)\r\n"),
        ("another tool's log", other_log.encode(), 0,
         "Station figures\r\nRows read: 0\r\nRows skipped: 3 (first on line 1)\r\n"),
    ]
    for exe in ("Taplore.exe", "Trackmere.exe"):
        for name, data, want_code, want_start in cases:
            with t.step(f"{exe}: {name}"):
                ledger = os.path.join(t.dir, f"{name}.csv")
                with open(ledger, "wb") as f:
                    f.write(data)
                code, text, _ = run_station(t, exe, ledger, os.path.join(t.dir, "out.txt"))
                if code != want_code or not text.startswith(want_start):
                    raise Failure(f"exit {code}, {text[:400]!r}")
                if data:
                    check_against_count(t, text, data)
        with t.step(f"{exe}: no such ledger"):
            code, text, err = run_station(t, exe, os.path.join(t.dir, "none.csv"), os.path.join(t.dir, "out.txt"))
            if code != 2 or not text.startswith("Error: cannot read the ledger: ") or "Error: cannot read" not in err:
                raise Failure(f"exit {code}, {text!r}, {err!r}")
        ledger = os.path.join(t.dir, "held.csv")
        with open(ledger, "w", newline="") as f:
            f.write(one)
        for mode, want_code in (("hold", 0), ("hold-alone", 2)):
            with t.step(f"{exe}: {mode}"):
                gate = os.path.join(t.dir, f"let go {mode}")
                if os.path.exists(gate):
                    os.remove(gate)
                holder = start_appender(t, ledger, mode, gate)
                try:
                    first_line(*holder, "holding")
                    code, text, _ = run_station(t, exe, ledger, os.path.join(t.dir, "out.txt"))
                finally:
                    open(gate, "w").close()
                    finish(t, *holder)
                    end(holder[0])
                if code != want_code:
                    raise Failure(f"exit {code}, not {want_code}: {text[:200]!r}")
                if want_code == 2 and "another program holds it" not in text:
                    raise Failure(f"the error does not say the ledger is held: {text!r}")


# The Station figures window (the same IDs in both tools).
STATION_TITLE = "Station figures"
STATION_COMMAND = 0x0700
LEDGER_LINE, TOOL, DAY, STATION, FIGURES, PARETO, WINDOW_STATUS = 1901, 1903, 1905, 1907, 1908, 1909, 1910


def small_ledger():
    """Two days, two stations, both tools: figures counted by hand below."""
    d1, d2 = "2027-01-02 ", "2027-01-03 "

    def key(stamp, unit, verdict, reasons, codes, station):
        return (f"{stamp},Taplore,1.4.0.0,{cell(unit)},US,Full size,{verdict},{cell(reasons)},"
                f"104,104,0,0,US,followed,1000,9,0,,,{codes},{station}\r\n")

    def mouse(stamp, unit, verdict, reasons, codes, station):
        return (f"{stamp},Trackmere,0.1.0.0,{cell(unit)},Mouse A,5 buttons; wheel,{verdict},{cell(reasons)},"
                f"8000,1000,1000,9,0,3,1,0,1520,400,0,Mouse A,{codes},{station}\r\n")

    rows = [key(d1 + "09:00:00", "K-1", "FAIL", "1 key chatters, 2 phantom releases", "chatter phantom", "BENCH-1"),
            key(d1 + "09:05:00", "K-2", "FAIL", "1 key chatters", "chatter", "BENCH-1"),
            key(d1 + "09:10:00", "K-3", "PASS", "", "", "BENCH-2"),
            key(d2 + "10:00:00", "K-1", "PASS", "", "", "BENCH-2"),
            key(d2 + "10:05:00", "K-4", "FAIL", "3 keys untested, 1 key chatters", "untested chatter", "BENCH-2"),
            mouse(d2 + "11:00:00", "M-1", "FAIL", "2 buttons bounce", "bounce", "BENCH-1"),
            mouse(d2 + "11:05:00", "M-2", "PASS", "", "", "BENCH-1")]
    return HEADER + "".join(rows)


def open_station_window(t, window):
    window.syscommand(STATION_COMMAND)
    answer = t.wintest("wait", STATION_TITLE, 10000, check=False, timeout=15)
    if not answer.get("ok"):
        raise Failure("the Station figures window did not open")
    view = copy.copy(window)
    view.title = STATION_TITLE
    view.idle()
    return view


def check_station_window(t, station, shot):
    station.expect_text(WINDOW_STATUS, "Rows read: 7, skipped: 0.", timeout=10)
    station.expect(TOOL, selection_text="Taplore")
    station.expect_text(FIGURES, "Units tested: 4\r\nFirst-pass yield: 1 of 4 (25.00 %) (few units)\r\n"
                                 "Yield after retests: 2 of 4 (50.00 %) (few units)\r\nTests: 5, 3 failed\r\n")
    t.screenshot(f"{shot}_taplore_all")
    station.choose(STATION, "BENCH-2")
    station.expect_text(FIGURES, "Units tested: 2\r\nFirst-pass yield: 1 of 2 (50.00 %) (few units)\r\n"
                                 "Yield after retests: 1 of 2 (50.00 %) (few units)\r\nTests: 3, 1 failed\r\n")
    station.choose(DAY, "2027-01-02")
    station.expect_text(FIGURES, "Units tested: 1\r\nFirst-pass yield: 1 of 1 (100.00 %) (few units)\r\n"
                                 "Yield after retests: 1 of 1 (100.00 %) (few units)\r\nTests: 1, 0 failed\r\n")
    station.choose(TOOL, "Trackmere")
    station.expect(DAY, selection_text="All days")
    station.expect_text(FIGURES, "Units tested: 2\r\nFirst-pass yield: 1 of 2 (50.00 %) (few units)\r\n"
                                 "Yield after retests: 1 of 2 (50.00 %) (few units)\r\nTests: 2, 1 failed\r\n")
    station.choose(TOOL, "Taplore")
    t.screenshot(f"{shot}_pareto")


def test_the_station_figures_window_in_taplore(t):
    from test_taplore_timing import EXE, TITLE
    ledger = os.path.join(t.dir, "bench ledger.csv")
    with open(ledger, "w", newline="", encoding="utf-8") as f:
        f.write(small_ledger())
    app = t.start(EXE, TITLE, args=("/ledger", windows_path(ledger)))
    station = open_station_window(t, app)
    station.expect_text(LEDGER_LINE, windows_path(ledger))
    check_station_window(t, station, "taplore")
    app.close()


def test_the_station_figures_window_in_trackmere(t):
    from test_trackmere_rate import TITLE, rate_window
    ledger = os.path.join(t.dir, "bench ledger.csv")
    with open(ledger, "w", newline="", encoding="utf-8") as f:
        f.write(small_ledger())
    app = t.start("Trackmere.exe", TITLE, args=("/ledger", windows_path(ledger)))
    rate = rate_window(t, app, live=False)
    station = open_station_window(t, rate)
    check_station_window(t, station, "trackmere")
    app.close()


def test_without_a_ledger_the_window_says_so(t):
    from test_taplore_timing import EXE, TITLE
    app = t.start(EXE, TITLE)
    station = open_station_window(t, app)
    station.expect_text(LEDGER_LINE, "No ledger in use: open one.")
    station.expect_text(FIGURES, "")
    app.close()
