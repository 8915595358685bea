"""Taplore and the input layout end to end: physical keys sent by their X key
codes (XTest) under another X keyboard layout, which Wine takes as the
system's input layout when the program starts; a unit whose layout is set
with /layout; a key released but never pressed.

xdotool sends keysyms, not keys: under another layout it picks whatever key
carries the keysym. A physical key is its X key code, found from its XKB name
(TLDE, AE01, LSGT, ...) in `xkbcomp -xkb $DISPLAY -`."""

import contextlib
import csv
import io
import os
import re
import subprocess
import sys
import time

try:
    import Xlib  # noqa: F401
except ImportError:
    # python3-xlib is Debian's; a Python of its own first on the PATH (pyenv)
    # does not look there.
    sys.path.append("/usr/lib/python3/dist-packages")
from Xlib import X  # noqa: E402
from Xlib import display as xdisplay  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

from test_taplore_bench import fresh, read_report, wine
from test_taplore_timing import EXE, LAYOUT, STATUS, TITLE, focus_keyboard_window, open_timing_window, xset_repeat

TESTED, VERDICT, REASONS = 1118, 1119, 1120
TIMING_LAYOUT = 1141
CB_GETCURSEL = 0x0147

# The 105 keys of an ISO keyboard by their XKB names, row by row. The lock
# keys are pressed twice (they come back as they were).
ISO_ROWS = [
    "ESC FK01 FK02 FK03 FK04 FK05 FK06 FK07 FK08 FK09 FK10 FK11 FK12 PRSC PAUS",
    "TLDE AE01 AE02 AE03 AE04 AE05 AE06 AE07 AE08 AE09 AE10 AE11 AE12 BKSP INS HOME PGUP KPDV KPMU KPSU",
    "TAB AD01 AD02 AD03 AD04 AD05 AD06 AD07 AD08 AD09 AD10 AD11 AD12 RTRN DELE END PGDN KP7 KP8 KP9 KPAD",
    "AC01 AC02 AC03 AC04 AC05 AC06 AC07 AC08 AC09 AC10 AC11 BKSL KP4 KP5 KP6",
    "LFSH LSGT AB01 AB02 AB03 AB04 AB05 AB06 AB07 AB08 AB09 AB10 RTSH UP KP1 KP2 KP3 KPEN",
    "LCTL LWIN LALT SPCE RALT RWIN MENU RCTL LEFT DOWN RGHT KP0 KPDL",
]
LOCKS = ["SCLK", "CAPS", "NMLK"]


class PhysicalKeys:
    """Key presses by X key code, through XTest on the test's display."""

    def __init__(self, t):
        self.t = t
        out = subprocess.run(["xkbcomp", "-xkb", t.display, "-"], capture_output=True, text=True,
                             timeout=15, env=t.x_env).stdout
        self.codes = {m[1]: int(m[2]) for m in re.finditer(r"<([A-Za-z0-9+-]+)>\s*=\s*(\d+)\s*;", out)}
        for m in re.finditer(r"alias\s+<([A-Za-z0-9+-]+)>\s*=\s*<([A-Za-z0-9+-]+)>\s*;", out):
            if m[1] not in self.codes and m[2] in self.codes:
                self.codes[m[1]] = self.codes[m[2]]
        self.display = xdisplay.Display(t.display)

    def close(self):
        self.display.close()

    def press(self, *names, hold=0.03, gap=0.06):
        for name in names:
            code = self.codes[name]
            self.t.log(f"key <{name}> = {code}")
            for kind in (X.KeyPress, X.KeyRelease):
                xtest.fake_input(self.display, kind, code)
                self.display.sync()
                time.sleep(hold if kind == X.KeyPress else gap)

    def press_keyboard(self, app, rows, skip=()):
        app.x_focus()
        for row in rows:
            self.press(*[k for k in row.split() if k not in skip])
        for lock in LOCKS:
            self.press(lock, lock, gap=0.2)
        app.idle()


def setxkbmap(t, layout, variant="", model="pc105"):
    """The X keyboard layout, for the programs started after it. Right Alt is
    kept Alt (`lv3:ralt_alt`): as AltGr (ISO_Level3_Shift) Wine gives it a
    code of its own making (vk 0xE4, scan 0x69)."""
    args = ["-model", model, "-layout", layout, "-variant", variant, "-option", ""]
    if layout != "us":
        args += ["-option", "lv3:ralt_alt"]
    t.log(f"setxkbmap {' '.join(args)}")
    subprocess.run(["setxkbmap", "-display", t.display, *args], env=t.x_env, check=True, timeout=15)


@contextlib.contextmanager
def taplore_under(t, layout, variant, report, model="pc105"):
    """Taplore started under that X layout with `/report`, the Key timing
    window open and the keyboard window in front; closed at the end, and the
    X layout put back to US whatever happens."""
    setxkbmap(t, layout, variant, model)
    keys = PhysicalKeys(t)
    try:
        app = t.start(EXE, TITLE, args=("/report", wine(report)))
        window = open_timing_window(t, app)
        focus_keyboard_window(t, app)
        yield app, window, keys
        app.close()
    finally:
        keys.close()
        setxkbmap(t, "us")


def test_physical_keys_under_the_uk_layout_pass_a_uk_keyboard(t):
    report = os.path.join(t.dir, "uk layout report.txt")
    fresh(report)
    with taplore_under(t, "gb", "", report) as (app, window, keys):
        keys.press_keyboard(app, ISO_ROWS)
        with t.step("105 of 105 on the UK picture, PASS"):
            t.wait_until(lambda: window.text(VERDICT) == "PASS", "PASS",
                         detail=lambda: f"{window.text(TESTED)}: {window.text(REASONS)}")
            assert window.text(TESTED) == "105 / 105", window.text(TESTED)
            assert app.selection(LAYOUT)[1] == "UK", app.selection(LAYOUT)
        t.screenshot("uk_pass")
    fields, table = read_report(report)
    t.log(f"report: {fields}")
    assert fields["Keys tested"] == "105 of 105" and fields["Verdict"] == "PASS", fields
    assert fields["Judged layout"] == "UK (followed)", fields
    assert "Hash" in table and "Backslash" in table and "ISO Extra Key" not in table, "the UK legends"


# An ABNT2 keyboard has two keys more than the UK one: `/?` right of the
# slash key and the keypad's second period. Under Wine's ABNT2 layout
# (`setxkbmap -model abnt2 -layout br`) they do not reach the hook with their
# own scan codes (tests/e2e/README.md), so a BR unit is judged here on the
# keys of an ISO keyboard, which lacks them.
def test_a_unit_set_to_br_needs_the_two_abnt2_keys(t):
    report = os.path.join(t.dir, "br report.txt")
    fresh(report)
    keys = PhysicalKeys(t)
    try:
        app = t.start(EXE, TITLE, args=("/layout", "br", "/report", wine(report)))
        with t.step("BR is shown on the UK picture, and the Layout box says so"):
            assert app.selection(LAYOUT)[1] == "UK", app.selection(LAYOUT)
            window = open_timing_window(t, app)
            assert window.selection(TIMING_LAYOUT) == (5, "BR (ABNT2)"), window.selection(TIMING_LAYOUT)
        focus_keyboard_window(t, app)
        keys.press_keyboard(app, ISO_ROWS)
        with t.step("105 of 107: the two ABNT2 keys are untested"):
            window.expect_text(TESTED, "105 / 107")
            window.expect_text(VERDICT, "FAIL")
            assert window.text(REASONS) == "2 keys untested\r\nNot on the picture: ABNT2 Slash, ABNT2 Numpad Period", \
                window.text(REASONS)
        t.screenshot("br_set")
        app.close()
    finally:
        keys.close()
    fields, table = read_report(report)
    t.log(f"report: {fields}")
    assert fields["Untested keys"] == "ABNT2 Slash, ABNT2 Numpad Period", fields
    assert fields["Judged layout"] == "BR (set)" and fields["Layout"] == "UK", fields
    assert "Hash" in table and "Backslash" in table, "the UK legends"


# Under the French layout Wine gives the keys whose first symbol is not ASCII
# (², é, è, ç, à, ù) scan codes of its own making (0x60 to 0x65), not their
# positions; every other key comes with its position and the AZERTY code.
WINE_MADE_UP = "Grave Accent, 2, 7, 9, 0, Apostrophe"


def test_physical_keys_under_the_french_layout_mark_their_own_keys(t):
    report = os.path.join(t.dir, "azerty report.txt")
    fresh(report)
    with taplore_under(t, "fr", "nodeadkeys", report) as (app, window, keys):
        with t.step("AZERTY's A key gives VK 'A' where US has Q"):
            keys.press("AD01")
            app.expect_text(STATUS, "VK: 0x41  SC: 0x10  Flags: 0x80")
            window.expect_text(TESTED, "1 / 104")
        with t.step("AZERTY's ! key gives VK_OEM_8 where US has Slash"):
            keys.press("AB10")
            app.expect_text(STATUS, "VK: 0xDF  SC: 0x35  Flags: 0x80")
            window.expect_text(TESTED, "2 / 104")
        keys.press_keyboard(app, ISO_ROWS)
        with t.step("every key with its position marks its own key on the UK picture"):
            window.expect_text(TESTED, "99 / 105")
            assert window.text(REASONS) == "6 keys untested", window.text(REASONS)
            assert app.selection(LAYOUT)[1] == "UK", app.selection(LAYOUT)
    fields, table = read_report(report)
    t.log(f"report: {fields}")
    assert fields["Untested keys"] == WINE_MADE_UP, fields
    assert fields["Phantom releases"] == "0" and fields["Chattering keys"] == "0", fields
    # AZERTY's A sits where the picture has Q: pressed twice there.
    assert table["Q"][0] == "2" and table["A"][0] == "1", (table["Q"], table["A"])


def test_a_unit_set_to_uk_fails_with_a_dead_iso_key(t):
    report, ledger = os.path.join(t.dir, "uk report.txt"), os.path.join(t.dir, "uk ledger.csv")
    fresh(report, ledger)
    keys = PhysicalKeys(t)
    try:
        app = t.start(EXE, TITLE, args=("/layout", "uk", "/report", wine(report), "/ledger", wine(ledger)))
        with t.step("the picture shows UK from the start"):
            assert app.selection(LAYOUT)[1] == "UK", app.selection(LAYOUT)
        window = open_timing_window(t, app)
        assert window.send(TIMING_LAYOUT, CB_GETCURSEL) == 2, "the Layout box says UK"
        focus_keyboard_window(t, app)
        keys.press_keyboard(app, ISO_ROWS, skip=("LSGT",))
        with t.step("104 of 105: the key next to Left Shift is untested"):
            window.expect_text(TESTED, "104 / 105")
            window.expect_text(VERDICT, "FAIL")
            assert window.text(REASONS) == "1 key untested", window.text(REASONS)
        app.close()
    finally:
        keys.close()
    fields, _ = read_report(report)
    t.log(f"report: {fields}")
    assert fields["Untested keys"] == "Backslash", fields
    assert fields["Verdict"] == "FAIL (1 key untested)" and fields["Judged layout"] == "UK (set)", fields
    with open(ledger, "rb") as f:
        rows = list(csv.reader(io.StringIO(f.read().decode("utf-8"), newline="")))
    t.log(f"ledger: {rows}")
    assert rows[0][12:14] == ["Judged layout", "Layout set or followed"], rows[0]
    assert rows[1][4] == "UK" and rows[1][6] == "FAIL" and rows[1][12:14] == ["UK", "set"], rows[1]
    assert app.proc.returncode == 1


def test_a_release_of_enter_alone_tests_nothing(t):
    """The Enter that started the program is released after the hook starts."""
    report = os.path.join(t.dir, "enter report.txt")
    fresh(report)
    xset_repeat(t, False)
    try:
        sink = t.key_sink(60000)
        t.focus_x_window("wintest key sink")
        t.xdotool("keydown", "Return")
        sink.settle()
        app = t.start(EXE, TITLE, args=("/report", wine(report)))
        t.xdotool("keyup", "Return")
        app.expect_text(STATUS, "VK: 0x0D  SC: 0x1C  Flags: 0x80")
        app.x_key("a")
        app.idle()
        app.close()
    finally:
        xset_repeat(t, True)
    fields, table = read_report(report)
    t.log(f"report: {fields}")
    assert fields["Keys tested"] == "1 of 104", fields
    assert "Enter" in fields["Untested keys"].split(", "), fields
    assert fields["Phantom releases"] == "0" and "Enter" not in table, (fields, table)
