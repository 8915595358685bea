#!/usr/bin/env python3
"""Runs the end-to-end suite: every test_* function of tests/e2e/test_*.py,
one after another, against one build under wine64 on a private Xvfb.

    tests/e2e/run_e2e.py [FILTER...] [--build win32|win64] [--list] [--timeout S]

A FILTER selects the tests whose name ("smoke.click_changes_label": file
without "test_", function without "test_") contains it. --build (default:
$E2E_BUILD, else win64) names the build: win32 is the 32-bit release, win64
the same sources built for x86_64. The build's preset must be built and its
prefix booted (tests/stages/e2e.sh does both).
Ends with "e2e (BUILD): N passed, N failed"; the exit code is 1 when a test
failed.
"""

import argparse
import importlib.util
import inspect
import os
import signal
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import harness  # noqa: E402

TEST_TIMEOUT = 120  # seconds for one whole test
SCREEN = "1600x1200x24"  # the private Xvfb's screen


class TestTimeout(Exception):
    pass


def discover(filters):
    tests = []
    for file in sorted(os.listdir(HERE)):
        if not (file.startswith("test_") and file.endswith(".py")):
            continue
        module_name = file[:-3]
        module_spec = importlib.util.spec_from_file_location(module_name, os.path.join(HERE, file))
        module = importlib.util.module_from_spec(module_spec)
        module_spec.loader.exec_module(module)
        functions = [f for n, f in vars(module).items()
                     if n.startswith("test_") and inspect.isfunction(f)
                     and f.__module__ == module_name]
        functions.sort(key=lambda f: f.__code__.co_firstlineno)
        for f in functions:
            name = f"{module_name[5:]}.{f.__name__[5:]}"
            if not filters or any(flt in name for flt in filters):
                tests.append((name, f))
    return tests


def run_one(name, function, display, server, timeout):
    out_dir = os.path.join(harness.OUT_DIR, name)
    for old in os.listdir(out_dir) if os.path.isdir(out_dir) else []:
        os.remove(os.path.join(out_dir, old))
    t = harness.Test(name, display.name, server, out_dir)
    t.forget_remembered_places()
    started = time.monotonic()
    error = None

    def on_alarm(signum, frame):
        raise TestTimeout(f"test still running after {timeout} s")

    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(timeout)
    try:
        function(t)
    except harness.Failure as e:
        error = str(e)
    except TestTimeout as e:
        error = str(e)
    except Exception:  # a broken test is a failed test
        error = traceback.format_exc().rstrip()
    finally:
        signal.alarm(0)
    if error and t.step_name:
        error = f"[{t.step_name}] {error}"
    shot = t.screenshot("failure") if error else None
    if error:
        t.log(f"FAILED: {error}")
    problems = t.finish()
    if any("survived" in p for p in problems):
        # Last resort: end every process of the prefix; the server restarts.
        server.stop()
        harness.wineserver("-k")
    if problems and not error:
        error = "; ".join(problems)
    seconds = time.monotonic() - started
    if error:
        print(f"FAIL {name} ({seconds:.1f} s)\n  {error.replace(chr(10), chr(10) + '  ')}")
        print(f"  log: {t.log_path}")
        if shot:
            print(f"  screenshot: {shot}")
        for app in t.apps:
            if hasattr(app, "output_path"):
                print(f"  program output: {app.output_path}")
    else:
        print(f"ok   {name} ({seconds:.1f} s)")
    sys.stdout.flush()
    return error is None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("filters", nargs="*")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--timeout", type=int, default=TEST_TIMEOUT)
    parser.add_argument("--build", choices=harness.BUILDS, default=os.environ.get("E2E_BUILD") or "win64")
    options = parser.parse_args()
    harness.use_build(options.build)
    # Programs a test starts by hand (subprocess, not t.start) read it too.
    os.environ["E2E_BUILD"] = options.build
    result = f"e2e ({options.build}):"

    tests = discover(options.filters)
    if options.list:
        for name, _ in tests:
            print(name)
        return 0
    if not tests:
        print(f"{result} no test matches" if options.filters else f"{result} no tests")
        print(f"{result} 0 passed, 0 failed")
        return 1 if options.filters else 0

    started = time.monotonic()
    display = harness.Display(SCREEN)
    os.environ["DISPLAY"] = display.name
    server = harness.WinTest()
    passed = failed = 0
    try:
        server.call("ping", timeout=60)  # starts the prefix's wineserver once
        for name, function in tests:
            # A test that goes through many logs says how long it may take.
            if run_one(name, function, display, server, max(options.timeout, getattr(function, "timeout", 0))):
                passed += 1
            else:
                failed += 1
    finally:
        server.stop()
        if not harness.wineserver("-w", timeout=15):
            harness.wineserver("-k")
        display.stop()
    print(f"{result} suite took {time.monotonic() - started:.1f} s")
    print(f"{result} {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
