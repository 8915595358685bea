"""Trackmere's verdict on the labelled mouse logs under Wine: the shared
scripts beside the repository (../shared/streams/mouse_streams.py, and the
sweep of ../shared/streams/mouse_sweep.py: poll rates x sensor frame rates x
readers x hands, and faulty mice) write logs of healthy and faulty mice,
moved as a hand moves them and read as Windows reads them, with a manifest
of the switches, the verdict, the reasons and the nominal rate each must
get. Each log goes through /load and /rate with its switches; the summary's
Verdict and Rate lines are checked against the manifest as it stands."""

import os
import re
import subprocess
import sys

from harness import Failure
from test_trackmere_rate import NOMINAL_HZ, REPORTS, SUMMARY, TITLE, rate_window, win_path

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STREAMS = os.path.join(REPO, "..", "shared", "streams")
SCRIPT = os.path.join(STREAMS, "mouse_streams.py")
SWEEP = os.path.join(STREAMS, "mouse_sweep.py")
RATE_LINE = re.compile(r"Rate: (?:\d+ Hz|none) \((?P<what>[^\r\n]*)\)\r\n")
# New data at half the polls: the data rate follows the nominal rate.
DATA_RATE = re.compile(r", data \d+ Hz$")


def labelled_logs(t, script=SCRIPT):
    """Runs the script into the test's folder (build/e2e/<test>/, which
    holds files only: the runner empties it before each run) and reads its
    manifest: a dict for each log, with its path."""
    if not os.path.exists(script):
        raise Failure(f"no labelled logs: {script} is missing (shared/ belongs beside the clone)")
    folder = t.dir
    subprocess.run([sys.executable, script, folder], check=True, timeout=300)
    with open(os.path.join(folder, "manifest.tsv"), newline="") as f:
        lines = f.read().splitlines()
    heads = lines[0].split("\t")
    logs = []
    for line in lines[1:]:
        log = dict(zip(heads, line.split("\t")))
        log["path"] = os.path.join(folder, log["name"] + ".csv")
        logs.append(log)
    return logs


def rows(path):
    with open(path, newline="") as f:
        return sum(1 for line in f.read().split("\r\n")[3:] if line)


def summary_of(t, log, screenshot=True):
    """The /rate summary of `log` loaded with its switches."""
    out = os.path.join(t.dir, log["name"] + "-summary.txt")
    app = t.start("Trackmere.exe", TITLE,
                  args=("/rate", win_path(out), "/load", win_path(log["path"])) + tuple(log["args"].split()))
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, str(rows(log["path"])), timeout=30)
    if log["nominal"].endswith("?"):
        # A slow hand's: the window names the rate or none, as the summary does.
        assert rate.text(NOMINAL_HZ) in ("-", log["nominal"][:-1]), rate.text(NOMINAL_HZ)
        if screenshot:
            t.screenshot(log["name"])
    app.close()
    with open(out, newline="") as f:
        return f.read()


def check(text, log):
    """The verdict, its reasons and the nominal rate, as the manifest says."""
    assert SUMMARY.match(text), "the summary's lines or their order: " + repr(text)
    verdict = SUMMARY.match(text)["verdict"]
    assert verdict.startswith(log["verdict"]), f"{verdict!r}, not {log['verdict']}"
    if log["verdict"] == "FAIL":
        reasons = verdict[len("FAIL ("):-1]
        assert re.search(log["reason"], reasons, re.IGNORECASE), f"reasons {reasons!r} name no /{log['reason']}/"
    what = DATA_RATE.sub("", RATE_LINE.search(text)["what"])
    nominal = log["nominal"]
    if nominal.endswith("?"):
        # A slow hand's: the rate, or that it was not reached, and no other.
        allowed = (f"nominal {nominal[:-1]} Hz", "nominal not reached")
        assert what in allowed, f"Rate line says {what!r}, not one of {allowed}"
    else:
        assert what == f"nominal {nominal} Hz", f"Rate line says {what!r}, not nominal {nominal} Hz"


def judge(t, want_verdict, script=SCRIPT, kind=None):
    """Each log of `script` labelled `want_verdict` (and, given `kind`, whose
    name starts with it) through the real program."""
    failures = []
    for log in labelled_logs(t, script):
        if log["verdict"] != want_verdict or (kind is not None and not log["name"].startswith(kind)):
            continue
        with t.step(log["name"]):
            text = summary_of(t, log, screenshot=script == SCRIPT)
            try:
                check(text, log)
            except AssertionError as e:
                failures.append(f"{log['name']} ({log['what']}): {e}")
    assert not failures, "\n".join(failures)


def test_healthy_mice_pass_whatever_their_sensor_and_reads(t):
    judge(t, "PASS")


def test_mice_that_miss_polls_or_lose_reports_fail_and_say_so(t):
    judge(t, "FAIL")


# The sweep's logs by polling rate, each test bounded as a whole: about 30
# logs through the program one after another.
SWEEP_TIMEOUT = 900


def sweep_test(name, verdict, kind):
    def test(t):
        judge(t, verdict, SWEEP, kind)
    test.__name__ = "test_sweep_" + name
    test.timeout = SWEEP_TIMEOUT
    return test


test_sweep_healthy_1khz_mice_pass_whatever_their_sensor_reads_and_hand = sweep_test("healthy_1khz_mice_pass_whatever_their_sensor_reads_and_hand", "PASS", "h-1k-")
test_sweep_healthy_2khz_mice_pass_whatever_their_sensor_reads_and_hand = sweep_test("healthy_2khz_mice_pass_whatever_their_sensor_reads_and_hand", "PASS", "h-2k-")
test_sweep_healthy_4khz_mice_pass_whatever_their_sensor_reads_and_hand = sweep_test("healthy_4khz_mice_pass_whatever_their_sensor_reads_and_hand", "PASS", "h-4k-")
test_sweep_healthy_8khz_mice_pass_whatever_their_sensor_reads_and_hand = sweep_test("healthy_8khz_mice_pass_whatever_their_sensor_reads_and_hand", "PASS", "h-8k-")
test_sweep_faulty_mice_fail_and_say_so = sweep_test("faulty_mice_fail_and_say_so", "FAIL", "f-")
test_sweep_sessions_too_slow_to_judge_never_pass = sweep_test("sessions_too_slow_to_judge_never_pass", "FAIL", "s-")
