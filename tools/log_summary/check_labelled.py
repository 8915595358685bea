#!/usr/bin/env python3
"""Runs a labelled set's script into a folder, puts each log through
log_summary with its switches, checks the Verdict and Rate lines as the
manifest says (the same checks as tests/e2e/test_trackmere_streams.py), and
prints the failures and a count by label:

    check_labelled.py LOG_SUMMARY SCRIPT OUT_DIR [--quiet]

Exit code 1 when a check fails."""

import collections
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

VERDICT = re.compile(r"^Verdict: (?P<verdict>[^\r\n]*)\r$", re.M)
RATE = re.compile(r"^Rate: (?:\d+ Hz|none) \((?P<what>[^\r\n]*)\)\r$", re.M)


def check(text, log):
    m = VERDICT.search(text)
    if not m:
        return "no verdict line"
    verdict = m["verdict"]
    if not verdict.startswith(log["verdict"]):
        return f"{verdict!r}, not {log['verdict']}"
    if log["verdict"] == "FAIL" and not re.search(log["reason"], verdict[len("FAIL ("):-1], re.I):
        return f"reasons {verdict!r} name no /{log['reason']}/"
    # The data rate may follow the nominal rate, which the line still names.
    what = re.sub(r", data \d+ Hz$", "", RATE.search(text)["what"])
    nominal = log["nominal"]
    allowed = [f"nominal {nominal.rstrip('?')} Hz"] + (["nominal not reached"] if nominal.endswith("?") else [])
    if what not in allowed:
        return f"Rate line says {what!r}, not {allowed}"
    return None


def main():
    tool, script, out = sys.argv[1:4]
    quiet = "--quiet" in sys.argv
    os.makedirs(out, exist_ok=True)
    subprocess.run([sys.executable, script, out], check=True, timeout=300, stderr=subprocess.DEVNULL)
    with open(os.path.join(out, "manifest.tsv"), newline="") as f:
        lines = f.read().splitlines()
    heads = lines[0].split("\t")
    logs = [dict(zip(heads, line.split("\t"))) for line in lines[1:]]

    def run(log):
        r = subprocess.run([tool, os.path.join(out, log["name"] + ".csv")] + log["args"].split(),
                           capture_output=True, timeout=120)
        text = r.stdout.decode()
        with open(os.path.join(out, log["name"] + "-summary.txt"), "w", newline="") as f:
            f.write(text)
        return check(text, log) if r.returncode == 0 else f"exit {r.returncode}: {r.stderr.decode()}"

    with ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(run, logs))
    wrong = collections.Counter()
    total = collections.Counter()
    for log, err in zip(logs, results):
        total[log["verdict"]] += 1
        if err:
            wrong[log["verdict"]] += 1
            if not quiet:
                print(f"{log['name']}: {err}\n    ({log['what']})")
    held = len(logs) - sum(wrong.values())
    print(f"{held} of {len(logs)} hold; healthy failed {wrong['PASS']} of {total['PASS']}, "
          f"faulty or thin passed/misnamed {wrong['FAIL']} of {total['FAIL']}")
    return 1 if held != len(logs) else 0


if __name__ == "__main__":
    sys.exit(main())
