"""End-to-end test harness: real Windows programs under wine64 on Xvfb.

One build is under test: "win32", the release as it ships (Release, static,
i686, from build/win32/bin; 32-bit processes under WOW64), or "win64", the same
sources built for x86_64. E2E_BUILD chooses it (default win64), and so does
use_build(), which the runner calls before it loads the tests. Each build
has its own Wine prefix, build/<build>/wineprefix, and writes its logs under
build/e2e/<build>/, so both suites can run at once.

A test is a function `test_*(t)` in `tests/e2e/test_*.py`; `t` is a `Test`:

    def test_press_a(t):
        app = t.start("Taplore.exe", "Ostrel Taplore V1.4 by Brannoc")
        t.keys("0x41:0x1E")                 # SendInput: vk 0x41, scan 0x1E, down and up
        app.expect_text(1002, "VK: 0x41  SC: 0x1E  Flags: 0x90")
        app.expect_text(1006, "1")

Every wait is bounded; a failed expectation raises `Failure` with a message
that says what was expected and what was seen. The runner (run_e2e.py) closes
every program a test started, and on failure saves a screenshot next to the
test's log. See README.md in this folder.
"""

import json
import os
import queue
import re
import signal
import struct
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import bmp  # noqa: E402

REPO_ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
BUILDS = ("win32", "win64")
WINE64_LOADER = os.environ.get("WINE64") or (
    "/usr/lib/wine/wine64" if os.access("/usr/lib/wine/wine64", os.X_OK) else "wine64")
WINE32_LOADER = os.environ.get("WINE32") or "/usr/lib/wine/wine"
BUILD = BIN_DIR = OUT_DIR = PREFIX = WINE = WINE64 = None


def use_build(build):
    """Points the harness at one build: its programs, its prefix, its logs
    and the loader that starts them. Call it before the test files are
    loaded (they import BIN_DIR and WINE64)."""
    global BUILD, BIN_DIR, OUT_DIR, PREFIX, WINE, WINE64
    if build not in BUILDS:
        raise ValueError(f"the build is one of {', '.join(BUILDS)}, not {build!r}")
    BUILD = build
    # wine64 starts a 32-bit program through "start.exe /exec", which makes
    # it a process of its own: the PID a test holds would be start.exe's, and
    # ending it would leave the program running. The 32-bit loader runs it in
    # the process it starts (under WOW64, in the same 64-bit prefix).
    WINE = WINE32_LOADER if build == "win32" else WINE64_LOADER
    WINE64 = WINE  # the name the test files use: the loader of the build under test
    BIN_DIR = os.path.join(REPO_ROOT, "build", build, "bin")
    OUT_DIR = os.path.join(REPO_ROOT, "build", "e2e", build)
    PREFIX = os.path.join(REPO_ROOT, "build", build, "wineprefix")


use_build(os.environ.get("E2E_BUILD") or "win64")

DEFAULT_TIMEOUT = 5.0   # seconds for an expectation to come true
START_TIMEOUT = 20.0    # seconds for a program's window to appear
CLOSE_TIMEOUT = 8.0     # seconds for a program to end after WM_CLOSE

# Window messages and system commands a test may want by name.
WM_CLOSE = 0x0010
WM_SYSCOMMAND = 0x0112
SC_MINIMIZE = 0xF020
SC_MAXIMIZE = 0xF030
SC_RESTORE = 0xF120
SC_CLOSE = 0xF060
BN_CLICKED = 0


# Where the programs remember their windows' sizes and places, per user.
REMEMBERED_KEYS = ("Software\\Lumivex", "Software\\Brannoc")


class Failure(AssertionError):
    """A test's expectation did not hold."""


def wine_env(extra=None):
    env = dict(os.environ)
    env.setdefault("WINEPREFIX", PREFIX)
    env.setdefault("WINEDEBUG", "-all")
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
    env["WINEARCH"] = "win64"
    if extra:
        env.update(extra)
    return env


def exe_path(exe):
    return exe if os.path.isabs(exe) else os.path.join(BIN_DIR, exe)


def wineserver(*args, timeout=20):
    """Runs `wineserver ARGS` for the prefix; False if it is still running
    after `timeout` seconds."""
    try:
        subprocess.run(["wineserver", *args], env=wine_env(), timeout=timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return True
    except subprocess.TimeoutExpired:
        return False


class Display:
    """A private Xvfb of the given size ("1600x1200x24"); -displayfd lets the
    server pick a free display."""

    def __init__(self, screen):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.name = f":{number.decode().strip()}"

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)


def _fmt(arg):
    if isinstance(arg, bool):
        return "1" if arg else "0"
    return str(arg)


# --------------------------------------------------------------------------
# wintest.exe, kept running as a server: one command per line, one JSON
# answer per line (a process start under Wine costs far more than a command).

class WinTest:
    def __init__(self, log=None):
        self.log = log or (lambda line: None)
        self.proc = None
        self.lines = None

    def _start(self):
        self.proc = subprocess.Popen(
            [WINE, exe_path("wintest.exe"), "serve"], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=wine_env(),
            start_new_session=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, args=(self.proc, self.lines), daemon=True).start()

    @staticmethod
    def _read(proc, lines):
        for raw in proc.stdout:
            lines.put(raw.decode("utf-8", "replace").rstrip("\r\n"))
        lines.put(None)

    def call(self, *args, timeout=15.0, check=True):
        """Runs one command; returns its answer as a dict. With check, an
        answer of {"ok": false} raises Failure with its error text."""
        if self.proc is None or self.proc.poll() is not None:
            self._start()
        line = "\t".join(_fmt(a) for a in args)
        if "\n" in line:
            raise ValueError("a wintest argument may not hold a line break")
        self.proc.stdin.write(line.encode("utf-8") + b"\n")
        self.proc.stdin.flush()
        try:
            answer = self.lines.get(timeout=timeout)
        except queue.Empty:
            self.stop()
            raise Failure(f"wintest gave no answer to {args!r} within {timeout:.0f} s")
        if answer is None:
            self.stop()
            raise Failure(f"wintest ended while answering {args!r}")
        result = json.loads(answer)
        self.log(f"wintest {' '.join(_fmt(a) for a in args)} -> {answer}")
        if check and not result.get("ok"):
            raise Failure(f"wintest {args[0]}: {result.get('error')}")
        return result

    def stop(self):
        if self.proc is None:
            return
        try:
            if self.proc.poll() is None:
                self.proc.stdin.write(b"quit\n")
                self.proc.stdin.flush()
                self.proc.wait(timeout=3)
        except (OSError, subprocess.TimeoutExpired):
            pass
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=5)
        self.proc = None


class Stream:
    """A wintest command that prints events while it runs (hook, sink)."""

    def __init__(self, t, *args):
        self.t = t
        self.args = args
        self.proc = subprocess.Popen(
            [WINE, exe_path("wintest.exe")] + [_fmt(a) for a in args],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=wine_env(),
            start_new_session=True)
        self.lines = queue.Queue()
        self.events = []
        threading.Thread(target=WinTest._read, args=(self.proc, self.lines), daemon=True).start()
        first = self._next(START_TIMEOUT)
        if not first or not first.get("ready"):
            self.close()
            raise Failure(f"wintest {args[0]} did not start: {first}")

    def _next(self, timeout):
        try:
            line = self.lines.get(timeout=timeout)
        except queue.Empty:
            return None
        if line is None:
            return None
        self.t.log(f"wintest {self.args[0]}: {line}")
        return json.loads(line)

    def _drain(self, timeout=0.0):
        deadline = time.monotonic() + timeout
        while True:
            item = self._next(max(0.0, deadline - time.monotonic()))
            if item is None:
                return
            if "event" in item:
                self.events.append(item)

    def wait_events(self, predicate, timeout=DEFAULT_TIMEOUT, what="events"):
        """Waits until predicate(events so far) holds; returns the events."""
        deadline = time.monotonic() + timeout
        while True:
            self._drain(0.05)
            if predicate(self.events):
                return self.events
            if time.monotonic() > deadline:
                raise Failure(f"{what} not seen within {timeout:.1f} s; events: "
                              f"{[_event_str(e) for e in self.events]}")

    def settle(self, quiet=0.3, timeout=DEFAULT_TIMEOUT):
        """Waits until no new event has come for `quiet` seconds; returns the
        number of events so far (to look only at later ones)."""
        deadline = time.monotonic() + timeout
        while True:
            count = len(self.events)
            self._drain(quiet)
            if len(self.events) == count:
                return count
            if time.monotonic() > deadline:
                raise Failure(f"wintest {self.args[0]}: events still coming after {timeout:.1f} s")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=5)
        self._drain(0.0)


def _event_str(e):
    kind = e.get("event")
    if kind == "char":
        return f"char {e.get('char')!r}"
    if kind == "move":
        return f"move {e['x']},{e['y']}"
    if kind == "wheel":
        return f"wheel {e['delta']}"
    if kind == "mouse":
        return f"mouse x {e['x']} y {e['y']} z {e['z']} buttons {e['buttons']:#x}"
    if kind == "button":
        return f"button {e['button']} {'down' if e['down'] else 'up'}"
    flags = f" flags 0x{e['flags']:02X}" if "flags" in e else (" ext" if e.get("extended") else "")
    return f"{e['event']} vk 0x{e['vk']:02X} scan 0x{e['scan']:02X}{flags}"


# --------------------------------------------------------------------------
# Pixels on screen and the picture sheets.

def _rows(flat, w, h):
    return [[tuple(flat[(row * w + col) * 3:(row * w + col) * 3 + 3]) for col in range(w)]
            for row in range(h)]


def screen_rgb(display, x, y, w, h):
    """The screen rectangle read from the X server (ImageMagick's import,
    about 0.2 s) as rows of (r, g, b), 8 bits per channel."""
    raw = subprocess.run(
        ["import", "-display", display, "-window", "root", "-crop", f"{w}x{h}+{x}+{y}",
         "+repage", "-depth", "8", "rgb:-"],
        capture_output=True, timeout=20, check=True).stdout
    if len(raw) != w * h * 3:
        raise Failure(f"screen capture of {w}x{h}+{x}+{y} gave {len(raw)} bytes")
    return _rows(raw, w, h)


def _channel_range(value, bits):
    # A 5-bit channel shows on a 24-bit display as v << 3, or with the top
    # bits repeated in the low ones ((v << 3) | (v >> 2), Wine's GDI); both pass.
    low = value << (8 - bits)
    high = low | (low >> bits) if bits < 8 else low
    return low - 1, high + 1


class Sheet:
    """A committed picture sheet: bands of the same keys one below the other.

    `bands` maps a look to its row offset; `origin` is the client position of
    sheet pixel (0, 0)."""

    TAPLORE_BANDS = {"idle": 0, "pressed": 325, "tested": 585}

    def __init__(self, path, bands=None, origin=(5, 5)):
        self.path = path if os.path.isabs(path) else os.path.join(REPO_ROOT, path)
        self.bitmap = bmp.read(self.path)  # rows are decoded when first compared
        self.bands = dict(bands or self.TAPLORE_BANDS)
        self.origin = origin

    def mismatches(self, screen, rect, band):
        """Pixels of the screen rows that differ from the band's image of rect;
        returns (count, first mismatch text or None)."""
        left, top, w, h = rect
        offset = self.bands[band]
        bits = self.bitmap.bits
        count, first = 0, None
        for dy in range(h):
            for dx in range(w):
                want = self.bitmap.pixel(left + dx, top + offset + dy)
                got = screen[dy][dx]
                for v, g in zip(want, got):
                    lo, hi = _channel_range(v, bits)
                    if not lo <= g <= hi:
                        count += 1
                        if first is None:
                            first = (f"sheet ({left + dx},{top + offset + dy}) {want} "
                                     f"shows as {got}")
                        break
        return count, first

    def look(self, screen, rect, tolerance=0):
        """The band whose image of rect the screen rows match (at most
        `tolerance` differing pixels), or None; plus a description."""
        results = {band: self.mismatches(screen, rect, band) for band in self.bands}
        best = min(results, key=lambda b: results[b][0])
        summary = ", ".join(f"{b}: {n} px differ" for b, (n, _) in results.items())
        if results[best][0] <= tolerance:
            return best, summary
        return None, f"{summary}; nearest {best}, e.g. {results[best][1]}"


# --------------------------------------------------------------------------
# A program under test.

def image_holds(path, address):
    """Whether `address` lies in the PE image of `path` loaded at its own base
    (Wine loads an exe there: the base is free in a new process)."""
    with open(path, "rb") as f:
        head = f.read(4096)
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    optional = pe + 24
    pe32plus = struct.unpack_from("<H", head, optional)[0] == 0x20B
    base = struct.unpack_from("<Q" if pe32plus else "<I", head, optional + (24 if pe32plus else 28))[0]
    size = struct.unpack_from("<I", head, optional + 56)[0]
    return base <= address < base + size


class App:
    def __init__(self, t, exe, title, env=None, args=()):
        self.t = t
        self.exe = exe
        self.title = title
        path = exe_path(exe)
        if not os.path.isfile(path):
            raise Failure(f"{path} is not built")
        name = os.path.splitext(os.path.basename(exe))[0]
        self.output_path = os.path.join(t.dir, f"{name}.out")
        before = t.wintest("gone", title, 5000, check=False, timeout=10)
        if not before.get("ok"):
            raise Failure(f"a window titled {title!r} is already open before {exe} starts")
        self.closed = False
        # Wine now and then ends a program as it starts on a loaded machine,
        # before its first window: a fault inside Wine's own gdi32 (a read of
        # 0x146), or an exit with code 1 and nothing written, before the
        # program's own code could end it (our programs end only when their
        # window closes, or by a fault that Wine reports). Such a start is
        # tried once more; a fault in the program's own image never is.
        for attempt in (1, 2):
            ended = self._launch(path, env, args)
            if ended is None:
                break
            what, fault = ended
            if attempt == 2 or (fault is not None and image_holds(path, fault)):
                raise Failure(f"{exe}: no window titled {title!r}: {what}")
            t.log(f"{exe} ended before its window, not by a fault in its own code ({what}); starting it once more")
        self.idle()

    def _launch(self, path, env, args):
        """Starts the program and waits for its window. None when it came;
        (what, fault address or None) when the process ended without one."""
        t, exe, title = self.t, self.exe, self.title
        self._out = open(self.output_path, "wb")
        t.log(f"start {exe} {' '.join(args)} env={env or {}}")
        self.proc = subprocess.Popen(
            [WINE, path, *args], stdout=self._out, stderr=subprocess.STDOUT,
            env=wine_env(env), start_new_session=True)
        self.pid = self.proc.pid
        answer = t.wintest("wait", title, int(START_TIMEOUT * 1000), check=False,
                           timeout=START_TIMEOUT + 5)
        if answer.get("ok"):
            return None
        if self.proc.poll() is None:
            raise Failure(f"{exe}: no window titled {title!r} within {START_TIMEOUT:.0f} s (the process is running)")
        self._out.close()
        with open(self.output_path, "rb") as f:
            output = f.read().decode("utf-8", "replace")
        crash = re.search(r"wine: Unhandled .*? at address ([0-9A-Fa-f]+)", output)
        tail = " | ".join(output.strip().splitlines()[-3:]) or "no output"
        what = f"the process ended with exit code {self.proc.returncode} ({tail})"
        return what, int(crash.group(1), 16) if crash else None

    def idle(self, timeout=10.0):
        """Waits until the program waits for input with none pending: it has
        handled what came before and painted its window."""
        answer = self.t.wintest("idle", self.title, int(timeout * 1000), check=False,
                                timeout=timeout + 5)
        if not answer.get("ok"):
            raise Failure(f"{self.exe}: {answer.get('error')}")

    # --- reading ---------------------------------------------------------
    def state(self, id):
        """All that wintest reads of a control: class, text, visible, enabled,
        style, rect; checked (buttons); selection, selection_text, items
        (combo boxes); position, min, max (progress bars, trackbars)."""
        return self.t.wintest("state", self.title, id)

    def text(self, id):
        return self.state(id)["text"]

    def checked(self, id):
        return self.state(id)["checked"]

    def enabled(self, id):
        return self.state(id)["enabled"]

    def visible(self, id):
        return self.state(id)["visible"]

    def selection(self, id):
        s = self.state(id)
        return s["selection"], s["selection_text"]

    def position(self, id):
        return self.state(id)["position"]

    def window(self):
        """title, visible, enabled, maximized, minimized, foreground,
        client_origin [x, y] on screen, client_size [w, h], rect."""
        return self.t.wintest("window", self.title)

    def maximized(self):
        return self.window()["maximized"]

    def children(self):
        """(client_size [w, h], every child control as a dict: id, class,
        visible, style, rect [x, y, w, h] in client coordinates)."""
        answer = self.t.wintest("children", self.title)
        return answer["client_size"], answer["children"]

    def place(self, x, y, w, h):
        """SetWindowPos: the window's outer rectangle on screen."""
        return self.t.wintest("place", self.title, x, y, w, h)

    def client_origin(self):
        return tuple(self.window()["client_origin"])

    def focus(self):
        """Id of the control that has the keyboard focus (0: the window
        itself, None: no focus in this program)."""
        f = self.t.wintest("focus", self.title)
        return f.get("id") if f["has_focus"] else None

    def running(self):
        return self.proc.poll() is None

    # --- expectations (polled until true or timeout) ----------------------
    def expect(self, id, timeout=DEFAULT_TIMEOUT, **want):
        """Waits until the control's state has every given field, e.g.
        expect(1007, checked=1, enabled=True) or expect(1005, selection_text="JP")."""
        last = {}
        deadline = time.monotonic() + timeout
        while True:
            last = self.state(id)
            if all(last.get(k) == v for k, v in want.items()):
                return last
            if time.monotonic() > deadline:
                seen = {k: last.get(k) for k in want}
                raise Failure(f"control {id} ({last.get('class')}) of {self.title!r}: "
                              f"expected {want}, saw {seen} after {timeout:.1f} s")
            time.sleep(0.05)

    def expect_text(self, id, text, timeout=DEFAULT_TIMEOUT):
        return self.expect(id, timeout=timeout, text=text)

    def expect_focus(self, id, timeout=DEFAULT_TIMEOUT):
        self.t.wait_until(lambda: self.focus() == id, f"focus on control {id}",
                          timeout, lambda: f"focus is on {self.focus()}")

    def expect_window(self, timeout=DEFAULT_TIMEOUT, **want):
        """e.g. expect_window(maximized=True)."""
        last = {}

        def holds():
            nonlocal last
            last = self.window()
            return all(last.get(k) == v for k, v in want.items())
        self.t.wait_until(holds, f"window {self.title!r} with {want}", timeout,
                          lambda: f"saw { {k: last.get(k) for k in want} }")

    # --- acting ------------------------------------------------------------
    def click(self, id):
        """BM_CLICK: the button takes the focus and notifies its parent as
        after a mouse click. Returns at once if the click opens a modal window."""
        return self.t.wintest("click", self.title, id)

    def command(self, id, code=BN_CLICKED):
        """Posts WM_COMMAND(id, code) to the window."""
        return self.t.wintest("command", self.title, id, code)

    def choose(self, id, item):
        """Selects a combo box item by index (int) or text (str) and notifies
        the parent with CBN_SELCHANGE, as a user's choice does."""
        return self.t.wintest("choose", self.title, id, item if isinstance(item, int) else f"={item}")

    def set_text(self, id, text):
        return self.t.wintest("settext", self.title, id, text)

    def set_focus(self, id):
        return self.t.wintest("setfocus", self.title, id)

    def send(self, id, msg, wparam=0, lparam=0):
        return self.t.wintest("send", self.title, id, msg, wparam, lparam)["result"]

    def post(self, id, msg, wparam=0, lparam=0):
        return self.t.wintest("post", self.title, id, msg, wparam, lparam)

    def syscommand(self, cmd, lparam=0):
        """Posts WM_SYSCOMMAND, e.g. SC_MAXIMIZE, or a program's own menu id."""
        return self.t.wintest("syscmd", self.title, cmd, lparam)

    # --- real X input (the program's window gets the X focus first) ---------
    def x_window(self):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                              "^" + re.escape(self.title) + "$"],
                             capture_output=True, text=True, timeout=10, env=self.t.x_env).stdout
        ids = out.split()
        if not ids:
            raise Failure(f"no X window named {self.title!r}")
        return ids[0]

    def x_focus(self):
        self.t.xdotool("windowfocus", self.x_window())
        time.sleep(0.1)

    def x_key(self, *keysyms, delay_ms=30):
        """Real key presses through X (xdotool key names: a, Return, KP_Enter,
        ctrl+space, ...), with this program's window focused."""
        self.x_focus()
        self.t.xdotool("key", "--delay", str(delay_ms), *keysyms)

    def x_type(self, text):
        self.x_focus()
        self.t.xdotool("type", "--delay", "30", text)

    # --- pixels --------------------------------------------------------------
    def screen_rect(self, sheet, rect):
        """Screen rectangle that shows the sheet's rect (left, top, w, h)."""
        ox, oy = self.client_origin()
        return (ox + sheet.origin[0] + rect[0], oy + sheet.origin[1] + rect[1], rect[2], rect[3])

    def key_look(self, sheet, rect, tolerance=0):
        """Which band of the sheet ("idle", "pressed", "tested") the window
        shows at the key rectangle (left, top, w, h) of the sheet, or None;
        plus a description of the comparison."""
        x, y, w, h = self.screen_rect(sheet, rect)
        return sheet.look(self.t.screen(x, y, w, h), rect, tolerance)

    def expect_key_look(self, sheet, rect, band, timeout=DEFAULT_TIMEOUT, tolerance=0):
        detail = ""

        def holds():
            nonlocal detail
            look, detail = self.key_look(sheet, rect, tolerance)
            return look == band
        self.t.wait_until(holds, f"key {rect} in its {band} look", timeout, lambda: detail)

    # --- ending --------------------------------------------------------------
    def close(self, timeout=CLOSE_TIMEOUT):
        """Posts WM_CLOSE and waits for the process to end; fails if it does not."""
        if self.proc.poll() is None:
            self.t.wintest("close", self.title, check=False)
        self.expect_exit(timeout)

    def expect_exit(self, timeout=CLOSE_TIMEOUT):
        try:
            self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.exe} still running {timeout:.0f} s after it was asked to close")
        self.closed = True
        self._out.close()
        self.t.log(f"{self.exe} ended with exit code {self.proc.returncode}")
        return self.proc.returncode

    def kill(self):
        if self.proc.poll() is None:
            self.t.log(f"killing {self.exe} (pid {self.pid})")
            try:
                os.killpg(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                return False
        self._out.close()
        return True


# --------------------------------------------------------------------------
# One test's context.

class Test:
    def __init__(self, name, display, winserver, out_dir):
        self.name = name
        self.display = display
        self.dir = out_dir
        os.makedirs(self.dir, exist_ok=True)
        self.log_path = os.path.join(self.dir, "log.txt")
        self._log = open(self.log_path, "w", encoding="utf-8")
        self._server = winserver
        self.apps = []
        self.streams = []
        self.x_env = dict(os.environ, DISPLAY=display)
        self.step_name = None

    def log(self, line):
        now = time.time()
        self._log.write(f"{time.strftime('%H:%M:%S', time.localtime(now))}.{int(now * 1000) % 1000:03d} {line}\n")
        self._log.flush()

    def wintest(self, *args, timeout=15.0, check=True):
        previous = self._server.log
        self._server.log = self.log
        try:
            return self._server.call(*args, timeout=timeout, check=check)
        finally:
            self._server.log = previous

    def forget_remembered_places(self):
        """Every test starts as on a fresh account: the windows' remembered
        sizes and places (the makers' registry keys) are deleted."""
        for key in REMEMBERED_KEYS:
            self.wintest("regdelete", key)

    # --- programs ------------------------------------------------------------
    def start(self, exe, title, env=None, args=()):
        """Starts build/<build>/bin/<exe> under wine64 with extra environment
        (e.g. {"LC_ALL": "zh_TW.UTF-8"}) and waits for its window by title."""
        app = App.__new__(App)
        self.apps.append(app)
        App.__init__(app, self, exe, title, env, args)
        return app

    # --- keyboard ------------------------------------------------------------
    def keys(self, *events):
        """One SendInput call. Each event is "VK[:SCAN][:FLAGS]" (FLAGS: e
        extended, d down only, u up only; neither d nor u: down then up) or a
        tuple (vk, scan[, flags]). Injected events carry LLKHF_INJECTED (0x10)."""
        specs = []
        for e in events:
            if isinstance(e, tuple):
                vk, scan, *rest = e
                e = f"{vk:#x}:{scan:#x}" + (f":{rest[0]}" if rest else "")
            specs.append(e)
        return self.wintest("keys", *specs)

    def watch_keys(self, ms=10000):
        """Starts a second program with its own WH_KEYBOARD_LL hook (installed
        now, so it is called before older hooks) that records every key event
        for `ms` ms. Use .wait_events(predicate) and .events (dicts with
        event "down"/"up", vk, scan, flags)."""
        s = Stream(self, "hook", ms)
        self.streams.append(s)
        return s

    def key_sink(self, ms=10000, title="wintest key sink"):
        """Shows a plain window at screen (100, 100), 320 x 200, that records
        what it receives: events "down"/"up" (vk, scan, extended), "char"
        (char), "move" (client x, y), "wheel" (delta), "button" (button 1-3,
        down)."""
        s = Stream(self, "sink", ms, title)
        self.streams.append(s)
        return s

    def dinput_mouse(self, ms=10000, title="wintest dinput mouse"):
        """Shows a window at screen (100, 100), 320 x 200, that polls the
        DirectInput system mouse (non-exclusive, foreground) every 2 ms and
        records each read with motion, wheel or a button change: events
        "mouse" with x, y, z (lX, lY, lZ) and buttons (bit i: rgbButtons[i])."""
        s = Stream(self, "dimouse", ms, title)
        self.streams.append(s)
        return s

    # --- X input -------------------------------------------------------------
    def xdotool(self, *args):
        self.log(f"xdotool {' '.join(args)}")
        r = subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=15,
                           env=self.x_env)
        if r.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {r.stderr.strip()}")
        return r.stdout

    def focus_x_window(self, title):
        out = self.xdotool("search", "--onlyvisible", "--name", "^" + re.escape(title) + "$")
        self.xdotool("windowfocus", out.split()[0])
        time.sleep(0.1)

    def mouse_move(self, dx, dy):
        """Relative pointer motion (what a mouse reports as counts)."""
        self.xdotool("mousemove_relative", "--", str(dx), str(dy))

    def mouse_move_to(self, x, y):
        self.xdotool("mousemove", str(x), str(y))

    def wheel(self, notches):
        """Wheel clicks: positive up (X button 4), negative down (button 5)."""
        button = "4" if notches > 0 else "5"
        for _ in range(abs(notches)):
            self.xdotool("click", button)

    def hold_button(self, button=1, seconds=0.3):
        """Press, hold and release an X mouse button (1 left, 2 middle,
        3 right, 8 and 9 the side buttons)."""
        self.xdotool("mousedown", str(button))
        time.sleep(seconds)
        self.xdotool("mouseup", str(button))

    # --- screen ----------------------------------------------------------------
    def screenshot(self, name="screen"):
        path = os.path.join(self.dir, f"{name}.png")
        subprocess.run(["import", "-display", self.display, "-window", "root", path],
                       capture_output=True, timeout=20)
        self.log(f"screenshot {path}")
        return path

    def screen(self, x, y, w, h):
        """Screen pixels as rows of (r, g, b), read through GDI by wintest
        (a few ms; the same values as the X server shows)."""
        rgb = self.wintest("pixels", x, y, w, h)["rgb"]
        return _rows(bytes.fromhex(rgb), w, h)

    def x_screen(self, x, y, w, h):
        """The same, read from the X server itself (about 0.2 s)."""
        return screen_rgb(self.display, x, y, w, h)

    def pixel(self, x, y):
        return self.screen(x, y, 1, 1)[0][0]

    # --- waiting ---------------------------------------------------------------
    def wait_until(self, predicate, what, timeout=DEFAULT_TIMEOUT, detail=None):
        deadline = time.monotonic() + timeout
        while True:
            if predicate():
                return
            if time.monotonic() > deadline:
                extra = f"; {detail()}" if detail else ""
                raise Failure(f"expected {what} within {timeout:.1f} s{extra}")
            time.sleep(0.05)

    def step(self, name):
        """Labels the following actions: `with t.step("press A"): ...` names
        the step in a failure message."""
        test = self

        class _Step:
            def __enter__(self):
                test.step_name = name
                test.log(f"step: {name}")

            def __exit__(self, kind, value, tb):
                if kind is None:
                    test.step_name = None
                return False
        return _Step()

    # --- cleanup (the runner calls it) -------------------------------------------
    def finish(self):
        """Ends every stream and program this test started: WM_CLOSE first,
        then a kill by PID. Returns the problems found (empty when clean)."""
        problems = []
        for s in self.streams:
            s.close()
        for app in self.apps:
            if getattr(app, "closed", True) or not hasattr(app, "proc"):
                continue
            if app.proc.poll() is None:
                self.wintest("close", app.title, check=False, timeout=5)
                try:
                    app.proc.wait(timeout=CLOSE_TIMEOUT)
                except subprocess.TimeoutExpired:
                    shot = self.screenshot("not-closed")
                    problems.append(f"{app.exe} did not end after WM_CLOSE; killed "
                                    f"(screenshot {shot})")
                    if not app.kill():
                        problems.append(f"{app.exe} survived SIGKILL")
            app.closed = True
            app._out.close()
        self._log.close()
        return problems
