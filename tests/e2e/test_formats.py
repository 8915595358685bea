"""The formats of docs/formats.md against the programs: each test makes some
of the documented outputs with the real programs (Taplore's /report, its
ledger and /station's figures of it; Trackmere's /rate summary of a /load, its Save CSV... log and its
ledger; the exit codes) and checks every pattern of those outputs, in their
order (tests/e2e/formats_doc.py); a last test fails when formats.md names an
output that no test here makes. Patterns check the lines' form, not the
figures: those are the other tests' business."""

import os

import formats_doc
from harness import Failure
from test_station import run_station
from test_taplore_keyrate import RATE_TITLE, open_rate_window
from test_taplore_timing import EXE as TAPLORE, TITLE as TAPLORE_TITLE, save_dialog
from test_trackmere_bench import write_log
from test_trackmere_rate import MESSAGE, REPORTS, SAVE, TITLE as TRACKMERE_TITLE, choose_file, rate_window, win_path

COUNT = 1006  # Taplore's count of tested keys


def lines_of(path):
    """A file's lines: UTF-8, CR LF ends (the last line's end dropped)."""
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    if not text.endswith("\r\n"):
        raise Failure(f"{path} does not end in CR LF")
    return text[:-2].split("\r\n")


def check(t, outputs):
    """Every documented pattern of each output (name: its lines) matches, in order."""
    patterns, _ = formats_doc.load()
    missed = []
    for name, lines in outputs.items():
        t.log(f"{name}:\n" + "\n".join(lines[:40]))
        if name not in patterns:
            raise Failure(f"docs/formats.md has no patterns for {name}")
        missed += [f"{name}: docs/formats.md:{n}: no line matches {r!r}"
                   for r, n in formats_doc.unmatched(patterns[name], lines)]
    if missed:
        raise Failure("\n".join(missed))


def test_taplore_writes_the_key_report_and_the_ledger_row_as_documented(t):
    report, ledger = os.path.join(t.dir, "report.txt"), os.path.join(t.dir, "ledger.csv")
    app = t.start(TAPLORE, TAPLORE_TITLE, args=("/unit", "F-1", "/ledger", win_path(ledger), "/report", win_path(report)))
    app.x_focus()
    app.x_key("a", "b")
    app.expect_text(COUNT, "2")
    app.close()
    # The station figures of that ledger, with a day's and a station's blocks.
    figures = os.path.join(t.dir, "figures.txt")
    code, _, _ = run_station(t, TAPLORE, ledger, figures)
    if code != 0:
        raise Failure(f"/station: exit code {code}")
    check(t, {"key-report": lines_of(report), "ledger-taplore": lines_of(ledger), "station": lines_of(figures)})


SAVE_TIMING_LOG = 1163  # the Keyboard timing window's "Save timing log..."


def test_taplore_saves_the_timing_log_as_documented(t):
    """A log opened with /load-timing and saved again from the Keyboard
    timing window: the documented form, and the same presses."""
    opened, saved = os.path.join(t.dir, "opened.csv"), os.path.join(t.dir, "saved.csv")
    presses = ["0,1,0", "58971,2,1", "117502,1,0", "118011,2,1", "200000,2,0", "260500,1,0"]
    with open(opened, "w", newline="") as f:
        f.write("press_us,key,held\n" + "\n".join(presses) + "\n")
    if os.path.exists(saved):
        os.remove(saved)
    app = t.start(TAPLORE, TAPLORE_TITLE, args=("/load-timing", win_path(opened)))
    open_rate_window(t, app)
    save_dialog(t, SAVE_TIMING_LOG, saved, window=RATE_TITLE)
    app.close()
    lines = lines_of(saved)
    assert lines == ["press_us,key,held"] + presses, lines
    check(t, {"timing-log": lines})


def test_trackmere_writes_the_summary_the_log_and_the_ledger_row_as_documented(t):
    """And the exit codes: a clean log passes (0), one with a bounce fails (1),
    a switch without its value gives 2."""
    log, bounced = os.path.join(t.dir, "unit.csv"), os.path.join(t.dir, "bounced.csv")
    write_log(log)
    write_log(bounced, bounce=True)
    summary, saved, ledger = (os.path.join(t.dir, f) for f in ("summary.txt", "saved.csv", "ledger.csv"))
    codes = []
    app = t.start("Trackmere.exe", TRACKMERE_TITLE, args=(
        "/load", win_path(log), "/expect-rate", "1000", "/rate", win_path(summary), "/unit", "M-1",
        "/ledger", win_path(ledger)))
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, "3000")
    choose_file(t, rate, SAVE, "Save CSV log", saved)
    app.close()
    codes.append(app.proc.returncode)
    outputs = {"summary": lines_of(summary), "csv-log": lines_of(saved), "ledger-trackmere": lines_of(ledger)}

    app = t.start("Trackmere.exe", TRACKMERE_TITLE, args=("/load", win_path(bounced), "/rate", win_path(summary)))
    rate_window(t, app, live=False).expect_text(REPORTS, "3000")
    app.close()
    codes.append(app.proc.returncode)

    app = t.start("Trackmere.exe", TRACKMERE_TITLE, args=("/load", win_path(log), "/rate"))
    box = lambda: t.wintest("state", MESSAGE, 0xFFFF, check=False).get("text")
    t.wait_until(lambda: box() == "/rate needs a path.", "the message box", detail=box)
    t.wintest("click", MESSAGE, 1)
    rate_window(t, app, live=False).expect_text(REPORTS, "3000")
    app.close()
    codes.append(app.proc.returncode)
    outputs["exit-code"] = [str(c) for c in codes]
    check(t, outputs)


# The outputs each test above makes; a new format's output goes into one of them
# (or a new test) and its name here.
MADE = {"key-report", "ledger-taplore", "exit-code", "summary", "csv-log", "ledger-trackmere", "timing-log", "station"}


def test_every_documented_output_is_made_by_a_test(t):
    patterns, examples = formats_doc.load()
    if not patterns:
        raise Failure("docs/formats.md holds no patterns")
    unmade = sorted(set(patterns) - MADE)
    if unmade:
        raise Failure(f"docs/formats.md documents {unmade}, which no test in test_formats.py makes")
