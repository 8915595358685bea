"""Taplore on a bench end to end: key profiles (`/keys`, a profile learned
from one unit and used on the next), the Unit box and "Next unit", the ledger,
the exit code a `start /wait` script reads, the station script run with an
empty ID, keys typed while the Key timing window is in front, and the Key
timing window's captions by the system's locale.

The exit code: the harness starts wine64 itself, and the Windows exit code
comes back as the wine64 process's exit status."""

import csv
import io
import os
import time

from harness import App, Failure
from test_taplore_timing import (COPY, EXE, IDOK, SAVE, TIMING_TITLE, TITLE, focus_keyboard_window,
                                 open_timing_window, parse_report, save_dialog)

PROFILE, PROFILE_FILE, LEARN, TESTED = 1114, 1115, 1116, 1118
HELD_NOW = 1104
VERDICT, REASONS, UNIT, NEXT_UNIT, BENCH_STATUS = 1119, 1120, 1122, 1123, 1124
COUNT = 1006
CB_GETCURSEL = 0x0147

# The 87 keys of a tenkeyless US board as X keysyms, row by row. Each is a
# key of the keymap's first level, so xdotool adds no modifier for it.
TKL_ROWS = [
    "Escape F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 Print Pause",
    "grave 1 2 3 4 5 6 7 8 9 0 minus equal BackSpace",
    "Tab q w e r t y u i o p bracketleft bracketright backslash",
    "a s d f g h j k l semicolon apostrophe Return",
    "Shift_L z x c v b n m comma period slash Shift_R",
    "Control_L Super_L Alt_L space Alt_R Super_R Menu Control_R",
    "Insert Home Prior Delete End Next Up Left Down Right",
]


def wine(path):
    return "Z:" + path.replace("/", "\\")


def fresh(*paths):
    for p in paths:
        for q in (p, p + ".tmp"):
            if os.path.exists(q):
                os.remove(q)


def read_report(path):
    with open(path, "rb") as f:
        return parse_report(f.read().decode("utf-8"))


def press_tkl_keys(app):
    """Every key of the tenkeyless profile once, through X. Scroll Lock and
    Caps Lock are pressed twice, 200 ms apart: under Wine one press of Scroll
    Lock arrives as two presses about 27 ms apart (Wine puts its own toggle
    back in step with X's at the next key event), which is chatter; two
    presses 200 ms apart arrive as two clean ones and leave both locks as
    they were."""
    app.x_focus()
    for row in TKL_ROWS:
        app.x_key(*row.split(), delay_ms=60)
    for lock in ("Scroll_Lock", "Caps_Lock"):
        app.x_key(lock, lock, delay_ms=200)
    app.idle()


def test_tenkeyless_profile_passes_with_its_87_keys_and_exits_with_0(t):
    report = os.path.join(t.dir, "tkl report.txt")
    fresh(report)
    app = t.start(EXE, TITLE, args=("/keys", "TKL", "-report", wine(report)))
    window = open_timing_window(t, app)
    window.expect_text(TESTED, "0 / 87")
    window.expect_text(VERDICT, "FAIL")
    focus_keyboard_window(t, app)
    press_tkl_keys(app)
    with t.step("the window's verdict turns to PASS"):
        t.wait_until(lambda: window.text(VERDICT) == "PASS",
                     "PASS", detail=lambda: f"{window.text(TESTED)}: {window.text(REASONS)}")
        assert window.text(TESTED) == "87 / 87"
    t.screenshot("tkl_pass")
    app.close()
    fields, table = read_report(report)
    t.log(f"report: {fields}")
    assert fields["Keys tested"] == "87 of 87", fields
    assert fields["Untested keys"] == "", fields
    assert fields["Verdict"] == "PASS", fields
    assert fields["Profile"] == "Tenkeyless" and fields["Unit"] == "", fields
    assert app.proc.returncode == 0, app.proc.returncode


def test_a_profile_learned_from_one_unit_is_used_on_the_next(t):
    profile = os.path.join(t.dir, "k4 profile.txt")
    first, second = os.path.join(t.dir, "unit 1.txt"), os.path.join(t.dir, "unit 2.txt")
    fresh(profile, first, second)
    with t.step("unit 1: four keys, saved as a profile"):
        app = t.start(EXE, TITLE, args=("/report", wine(first)))
        app.x_key("a", "s", "d", "f")
        app.idle()
        window = open_timing_window(t, app)
        window.expect_text(TESTED, "4 / 104")
        save_dialog(t, LEARN, profile)
        app.close()
        with open(profile, "rb") as f:
            learned = f.read().decode("utf-8")
        t.log("profile:\n" + learned)
        assert learned.split("\r\n")[1:] == ["A", "S", "D", "F", ""], learned
        assert app.proc.returncode == 1, "unit 1 failed the Full size profile"
    with t.step("unit 2 with /keys <file>: the same keys and one more pass"):
        app = t.start(EXE, TITLE, args=("/keys", wine(profile), "/report", wine(second)))
        window = open_timing_window(t, app)
        window.expect_text(PROFILE_FILE, "k4 profile.txt")
        assert window.send(PROFILE, CB_GETCURSEL) == 3
        window.expect_text(TESTED, "0 / 4")
        focus_keyboard_window(t, app)
        app.x_key("a", "s", "d", "f", "g")
        window.expect_text(VERDICT, "PASS")
        window.expect_text(TESTED, "4 / 4")
        app.close()
        fields, table = read_report(second)
        assert fields["Keys tested"] == "4 of 4" and fields["Verdict"] == "PASS", fields
        assert fields["Profile"] == "Custom (k4 profile.txt)", fields
        assert "G" in table, "a key outside the profile is still listed"
        assert app.proc.returncode == 0


def test_a_bad_profile_file_is_told_and_full_size_is_used(t):
    bad = os.path.join(t.dir, "bad profile.txt")
    with open(bad, "wb") as f:
        f.write(b"# two keys\r\nEsc\r\nFn\r\n")
    box = t.start(EXE, "Taplore", args=("/keys", wine(bad)))
    text = box.text(0xFFFF)
    assert 'line 3: unknown key name "Fn"' in text and "Full size" in text, text
    t.wintest("click", "Taplore", IDOK)
    t.wintest("wait", TITLE, 10000)
    app = App.__new__(App)
    app.t, app.exe, app.title = t, EXE, TITLE
    window = open_timing_window(t, app)
    window.expect_text(TESTED, "0 / 104")
    assert window.send(PROFILE, CB_GETCURSEL) == 0
    t.wintest("close", TITLE)
    t.wait_until(lambda: not box.running(), "the program ends")
    box.closed = True


def test_the_ledger_holds_one_row_per_unit(t):
    ledger = os.path.join(t.dir, "ledger.csv")
    fresh(ledger)
    app = t.start(EXE, TITLE, args=("/unit", "SN-1", "/ledger", wine(ledger)))
    window = open_timing_window(t, app)
    window.expect_text(UNIT, "SN-1")
    units = [("SN-1", ["a", "b"]), ("SN-2", ["c"]), ("SN 3", ["d", "e", "f"])]
    for number, (unit, keys) in enumerate(units):
        with t.step(f"unit {unit}"):
            if number > 0:
                # A scanner types into the Unit box like a keyboard: its keys
                # reach the box and count nowhere.
                window.set_focus(UNIT)
                window.x_focus()
                window.x_type(unit)
                window.expect_text(UNIT, unit)
                window.expect_text(TESTED, "0 / 104")
                assert app.text(COUNT) == "0"
            focus_keyboard_window(t, app)
            app.x_key(*keys)
            window.expect_text(TESTED, f"{len(keys)} / 104")
            # Every release in too (the main count takes a release as well),
            # before the unit ends: on a busy machine the last one comes later.
            window.expect_text(HELD_NOW, "0")
            if number < len(units) - 1:
                t.wintest("activate", TIMING_TITLE)
                window.click(NEXT_UNIT)
                window.expect_text(UNIT, "")
                window.expect_focus(NEXT_UNIT)  # off the box: the next unit's keys count
                window.expect_text(TESTED, "0 / 104")
                app.expect_text(COUNT, "0")
    t.wintest("activate", TIMING_TITLE)
    t.screenshot("fail_verdict")
    app.close()
    with open(ledger, "rb") as f:
        text = f.read().decode("utf-8")
    t.log("ledger:\n" + text)
    rows = list(csv.reader(io.StringIO(text, newline="")))
    assert rows[0][:8] == ["Time", "Tool", "Tool version", "Unit", "Layout or device", "Profile or buttons",
                           "Verdict", "Reasons"], rows[0]
    assert rows[0][8:14] == ["Keys tested", "Keys in profile", "Chattering keys", "Phantom releases",
                             "Judged layout", "Layout set or followed"], rows[0]
    assert rows[0][14:] == ["Report rate Hz", "Rate gaps", "Chords", "Split chords", "Device", "Reason codes",
                            "Station"], rows[0]
    assert [r[3] for r in rows[1:]] == [u for u, _ in units], rows
    for row, (unit, keys) in zip(rows[1:], units):
        assert row[1] == "Taplore" and row[4] == "US" and row[5] == "Full size", row
        assert row[6] == "FAIL" and row[7] == f"{104 - len(keys)} keys untested", row
        assert row[8:14] == [str(len(keys)), "104", "0", "0", "US", "followed"], row
        assert row[14] == "not enough" and row[15].isdigit(), row
        # No device named; the code of "keys untested"; the computer's name.
        assert row[18] == "" and row[19] == "untested" and row[20] != "", row
    assert app.proc.returncode == 1, "the last unit failed"


def test_captions_by_the_locale(t):
    cases = [
        ({}, {COPY: "Copy report", SAVE: "Save report...", LEARN: "Save tested keys as profile...",
              NEXT_UNIT: "Next unit"}, "Tenkeyless"),
        ({"LC_ALL": "zh_TW.UTF-8"}, {COPY: "複製報告", SAVE: "儲存報告...", LEARN: "將已測按鍵存為配置...",
                                     NEXT_UNIT: "下一單元"}, "無數字鍵盤 (TKL)"),
    ]
    for env, captions, tkl in cases:
        with t.step(f"locale {env or 'default'}"):
            app = t.start(EXE, TITLE, env=env, args=("/keys", "tkl"))
            window = open_timing_window(t, app)
            for control, text in captions.items():
                window.expect_text(control, text)
            window.expect_text(PROFILE, tkl)
            app.close()


def test_a_row_the_held_ledger_refuses_is_shown_and_written_later_or_said_at_close(t):
    """The ledger held past the writer's retries: the status and a message box
    say so, and the row waits. Let go before the close, the close writes it.
    Held past the close, whether the writer has given up already or still
    retries, the close gives up within its bound, says that the file is in use
    and gives exit code 2 while the other program still holds the file."""
    from test_ledger import Holder
    cases = [
        # (what, the writer gives up before the close, let go before the close, units in the ledger, exit code)
        ("let go before the close", True, True, ["H-1"], 1),  # written in the end; the last unit failed
        ("held past the close", True, False, [], 2),
        ("closed while the writer still retries, held past the close", False, False, [], 2),
    ]
    # The box's title is the program's name, which the keyboard window's
    # title holds too: the box is found by its text, in front once it opens.
    box = lambda: t.wintest("state", "Taplore", 0xFFFF, check=False).get("text") or ""
    for number, (what, given_up, let_go, units, code) in enumerate(cases, start=1):
        with t.step(what):
            ledger = os.path.join(t.dir, f"held ledger {number}.csv")
            fresh(ledger)
            holder = Holder(t, ledger, f"let go {number}")
            try:
                app = t.start(EXE, TITLE, args=("/unit", "H-1", "/ledger", wine(ledger)))
                window = open_timing_window(t, app)
                focus_keyboard_window(t, app)
                app.x_key("a")
                app.expect_text(COUNT, "1")
                t.wintest("activate", TIMING_TITLE)
                window.click(NEXT_UNIT)
                if given_up:
                    t.wait_until(lambda: "in use by another program" in window.text(BENCH_STATUS), "the status line",
                                 detail=lambda: window.text(BENCH_STATUS))
                    assert "1 row waits" in window.text(BENCH_STATUS), window.text(BENCH_STATUS)
                    t.wait_until(lambda: "Ledger not written" in box(), "the message box", timeout=15)
                    t.wintest("click", "Taplore", IDOK)
                else:
                    window.expect_text(BENCH_STATUS, "Ledger: 1 row waiting to be written.")
                if let_go:
                    holder.let_go()
                    app.close()
                else:
                    t.wintest("close", TITLE, check=False)
                    t.wait_until(lambda: "not in the ledger" in box(), "the message at close", timeout=20,
                                 detail=box)
                    text = box()
                    t.log(f"message at close: {text!r}")
                    t.wintest("click", "Taplore", IDOK)
                    app.expect_exit()
                    assert holder.holding(), "the close waited for the other program to let go"
                    assert text.startswith("Ledger not written: the file is in use by another program (error 32). "
                                           "1 row is not in the ledger."), text
            finally:
                holder.end()
            rows = ledger_rows(ledger)
            assert [r[3] for r in rows[1:]] == units, rows
            assert app.proc.returncode == code, app.proc.returncode


WAITING = "Ledger: 1 row waiting to be written."
WRITTEN = "Ledger: row written."
SINK = "wintest key sink"
KEYS_WHILE_WAITING = [(0x42, 0x30), (0x43, 0x2E), (0x44, 0x20)]  # B, C, D
KEY_AFTER = (0x45, 0x12)  # E


def sink_keys(sink):
    return [(e["event"], e["vk"]) for e in sink.events if e["event"] in ("down", "up")]


def one_unit_while_the_ledger_is_held(t, attempt):
    """Unit H-<attempt> ends with the ledger held by another program, which
    lets go while the writer still retries. Asserts what holds however the
    steps fall within the writer's retries (about 2 s); returns whether they
    all fell inside them: the keys counted, the status read and the hold let
    go while that one write was under way."""
    from test_ledger import Holder
    unit = f"H-{attempt}"
    ledger = os.path.join(t.dir, f"held ledger {attempt}.csv")
    fresh(ledger)
    holder = Holder(t, ledger, f"let go {attempt}")
    try:
        app = t.start(EXE, TITLE, args=("/unit", unit, "/ledger", wine(ledger)))
        window = open_timing_window(t, app)
        focus_keyboard_window(t, app)
        app.x_key("a")
        app.expect_text(COUNT, "1")
        sink = t.key_sink(60000)
        with t.step("Next unit: the window answers, its status says that the row waits"):
            t.wintest("activate", TIMING_TITLE)
            window.click(NEXT_UNIT)
            window.expect_text(BENCH_STATUS, WAITING)
        with t.step("keys sent at a hand's pace meanwhile are counted and reach no window"):
            t.wintest("activate", SINK)  # Wine gives SendInput's keys to its foreground window
            for count, (vk, scan) in enumerate(KEYS_WHILE_WAITING, start=1):  # the count is the new unit's
                time.sleep(0.1)  # a hand types about ten keys a second
                t.keys(f"{vk:#x}:{scan:#x}")
                app.expect_text(COUNT, str(count))
            # Still the one write, so every key above was handled while it was under way.
            during = window.text(BENCH_STATUS) == WAITING
        with t.step("let go: the row lands"):
            holder.let_go()
            t.wait_until(lambda: window.text(BENCH_STATUS) != WAITING, "the write's end", timeout=10)
            status = window.text(BENCH_STATUS)
            t.log(f"after the hold: {status!r}; keys counted during the write: {during}")
            if status == WRITTEN:
                assert [r[3] for r in ledger_rows(ledger)[1:]] == [unit], ledger_rows(ledger)
            else:
                # The retries ran out first (a slow machine): told, and the
                # row goes with the close.
                assert "in use by another program" in status, status
                box = lambda: t.wintest("state", "Taplore", 0xFFFF, check=False).get("text") or ""
                t.wait_until(lambda: "Ledger not written" in box(), "the message box", timeout=15)
                t.wintest("click", "Taplore", IDOK)
        app.close()
    finally:
        holder.end()
    with t.step("the keys went nowhere; with the program gone the next one reaches the sink"):
        t.wintest("activate", SINK)
        t.keys(f"{KEY_AFTER[0]:#x}:{KEY_AFTER[1]:#x}")
        sink.wait_events(lambda ev: ("up", KEY_AFTER[0]) in sink_keys(sink), what="E at the sink")
        # (The program's close releases left Shift and left Ctrl: those two reach it as well.)
        sent = [vk for vk, _ in KEYS_WHILE_WAITING]
        assert [key for key in sink_keys(sink) if key[1] in sent] == [], sink_keys(sink)
        sink.close()
    # The unit after Next unit had only injected keys: nothing tested, no row;
    # the exit code is H-n's (FAIL, 1 of 104).
    assert [r[3] for r in ledger_rows(ledger)[1:]] == [unit], ledger_rows(ledger)
    assert app.proc.returncode == 1, app.proc.returncode
    return during and status == WRITTEN


def test_a_held_ledger_holds_up_neither_keys_nor_the_window_and_takes_the_row_once_let_go(t):
    """The row's write retries a file that another program holds. Meanwhile
    the window answers and says that the row waits, keys are counted and
    swallowed; let go, the row lands with its unit's ID and the status says
    so. The retries last about 2 s: a unit whose steps did not all fall
    inside them (a slow machine) is tried again, up to three units."""
    for attempt in (1, 2, 3):
        if one_unit_while_the_ledger_is_held(t, attempt):
            return
    raise Failure("in three units the writer's retries ended before the keys were counted and the hold let go")


def ledger_rows(path):
    with open(path, "rb") as f:
        return list(csv.reader(io.StringIO(f.read().decode("utf-8"), newline="")))


def test_keys_count_while_the_key_timing_window_is_in_front(t):
    """On a bench the Key timing window stays in front: its keys are test
    keys, Space and Enter press none of its buttons, and only the Unit box
    takes keys (a scan), which the scanner's Enter ends."""
    ledger = os.path.join(t.dir, "front ledger.csv")
    fresh(ledger)
    app = t.start(EXE, TITLE, args=("/unit", "K-1", "/ledger", wine(ledger)))
    window = open_timing_window(t, app)
    with t.step("unit K-1: a key typed with the Key timing window in front"):
        window.x_focus()
        window.x_key("a")
        window.expect_text(TESTED, "1 / 104")
        app.expect_text(COUNT, "1")
    with t.step("Next unit: the next unit's keys count, Space and Enter press no button"):
        window.click(NEXT_UNIT)
        window.expect_text(UNIT, "")
        window.expect_text(TESTED, "0 / 104")
        window.expect_focus(NEXT_UNIT)
        window.x_focus()
        window.x_key("b", "space", "Return", delay_ms=60)
        window.expect_text(TESTED, "3 / 104")
        app.expect_text(COUNT, "3")
        assert len(ledger_rows(ledger)) == 2, "Space and Enter ended no unit"
    with t.step("the ID scanned late goes into the box and counts nowhere; its Enter leaves the box"):
        window.set_focus(UNIT)
        window.x_focus()
        window.x_type("K-2")
        window.x_key("Return")
        window.expect_focus(NEXT_UNIT)
        window.expect_text(UNIT, "K-2")
        window.expect_text(TESTED, "3 / 104")
        window.x_key("c")
        window.expect_text(TESTED, "4 / 104")
    t.screenshot("keys_counted_in_front")
    app.close()
    rows = ledger_rows(ledger)
    t.log(f"ledger: {rows}")
    # The scan's Enter went down in the box and up once the focus had left it:
    # no phantom release.
    assert [(r[3], r[8], r[11]) for r in rows[1:]] == [("K-1", "1", "0"), ("K-2", "4", "0")], rows


def test_the_station_script_with_an_empty_id_is_told_and_exits_with_2(t):
    """`Taplore.exe /keys tkl /unit %1 /ledger ...` run with %1 empty: /unit
    takes no switch as its ID; the ledger is still written."""
    ledger = os.path.join(t.dir, "station.csv")
    fresh(ledger)
    box = t.start(EXE, "Taplore", args=("/keys", "tkl", "/unit", "/ledger", wine(ledger)))
    assert box.text(0xFFFF) == "/unit needs an ID.", box.text(0xFFFF)
    t.wintest("click", "Taplore", IDOK)
    t.wintest("wait", TITLE, 10000)
    app = App.__new__(App)
    app.t, app.exe, app.title = t, EXE, TITLE
    app.x_key("a")
    app.expect_text(COUNT, "1")
    t.wintest("close", TITLE)
    t.wait_until(lambda: not box.running(), "the program ends")
    box.closed = True
    rows = ledger_rows(ledger)
    t.log(f"ledger: {rows}")
    assert [(r[3], r[5], r[8]) for r in rows[1:]] == [("", "Tenkeyless", "1")], rows
    assert box.proc.returncode == 2, box.proc.returncode


def test_the_layout_combo_takes_only_its_layouts(t):
    """A letter typed into the layout combo, then a click on a check box (the
    data exchange reads the combo back): the layout stays US, and a unit is
    judged over its 104 keys, never over none."""
    ledger = os.path.join(t.dir, "combo.csv")
    fresh(ledger)
    app = t.start(EXE, TITLE, args=("/ledger", wine(ledger)))
    app.click(1001)  # Stop: keys reach the window's controls
    app.set_focus(1005)
    app.x_focus()
    app.x_key("x")
    app.click(1007)  # "Auto Lang", twice: the data exchange from the controls
    app.click(1007)
    app.expect(1005, selection=0, selection_text="US")
    app.click(1000)  # Start
    app.x_key("a")
    app.expect_text(COUNT, "1")
    app.close()
    rows = ledger_rows(ledger)
    assert [r[4:9] for r in rows[1:]] == [["US", "Full size", "FAIL", "103 keys untested", "1"]], rows


def test_a_late_id_is_frozen_once_complete_and_the_next_scan_is_the_next_units(t):
    """The unit's keys are tested, then SN-0001 is scanned (its Enter
    completes it), then SN-0002 before "Next unit": unit 1's row says SN-0001,
    unit 2 starts with SN-0002."""
    ledger = os.path.join(t.dir, "late ledger.csv")
    fresh(ledger)
    app = t.start(EXE, TITLE, args=("/ledger", wine(ledger)))
    window = open_timing_window(t, app)
    focus_keyboard_window(t, app)
    app.x_key("a", "s")
    window.expect_text(TESTED, "2 / 104")
    for scan in ("SN-0001", "SN-0002"):
        with t.step(f"{scan} scanned, with the scanner's Enter"):
            window.set_focus(UNIT)  # the focus selects the box's text: a scan replaces it
            window.x_focus()
            window.x_type(scan)
            window.x_key("Return")
            window.expect_focus(NEXT_UNIT)
            window.expect_text(UNIT, scan)
    window.click(NEXT_UNIT)
    window.expect_text(UNIT, "SN-0002")  # the next unit's, kept
    focus_keyboard_window(t, app)
    app.x_key("d")
    window.expect_text(TESTED, "1 / 104")
    app.close()
    rows = ledger_rows(ledger)
    t.log(f"ledger: {rows}")
    assert [(r[3], r[8]) for r in rows[1:]] == [("SN-0001", "2"), ("SN-0002", "1")], rows


TESTING = 1126  # the unit under test's frozen ID, corrected there


def type_as_a_person(window, text):
    """One key at a time, 150 ms apart: no scanner types so slowly."""
    for ch in text:
        window.x_key("minus" if ch == "-" else ch)
        time.sleep(0.15)


def scan_without_suffix(t, window, code):
    """A keyboard-wedge scanner that sends no Tab or Enter: 5 ms a character."""
    window.x_focus()
    t.xdotool("type", "--delay", "5", code)


def test_the_three_ways_an_id_went_wrong_give_the_right_rows(t):
    """A typo corrected after testing began (in the Testing box, the Unit box
    untouched); a late ID half-typed when another window took the focus; a
    scanner without a suffix, and the next unit's scan after it."""
    ledger = os.path.join(t.dir, "ids ledger.csv")
    fresh(ledger)
    app = t.start(EXE, TITLE, args=("/ledger", wine(ledger)))
    window = open_timing_window(t, app)
    with t.step("unit 1: SN-10 typed and entered, tested, corrected to SN-01"):
        window.set_focus(UNIT)
        window.x_type("SN-10")
        window.x_key("Return")
        focus_keyboard_window(t, app)
        app.x_key("a")
        window.expect_text(TESTING, "SN-10")
        window.set_focus(TESTING)  # selects the shown ID
        window.x_type("SN-01")
        window.x_key("Return")
        window.expect_text(TESTING, "SN-01")
        window.expect_text(UNIT, "SN-10")  # the Unit box is not the next unit's ID
        window.click(NEXT_UNIT)
        window.expect_text(UNIT, "")  # it showed the ended unit's ID as first entered
    with t.step("unit 2: tested, SN-0 typed, another window, back, 2 and Enter"):
        focus_keyboard_window(t, app)
        app.x_key("s")
        window.expect_text(TESTED, "1 / 104")
        window.set_focus(UNIT)
        type_as_a_person(window, "SN-0")
        focus_keyboard_window(t, app)  # the box loses the focus to another window
        time.sleep(0.5)
        window.expect_text(TESTING, "")  # half-typed: nothing frozen
        window.set_focus(UNIT)
        window.x_key("End", "2", "Return")
        window.expect_text(TESTING, "SN-02")
        window.click(NEXT_UNIT)
        window.expect_text(UNIT, "")
    with t.step("unit 3: tested, SN-3 scanned without a suffix, then the next unit's SN-4"):
        focus_keyboard_window(t, app)
        app.x_key("d")
        window.expect_text(TESTED, "1 / 104")
        window.set_focus(UNIT)
        scan_without_suffix(t, window, "SN-3")
        window.expect_text(TESTING, "SN-3")  # frozen after the scan's pause
        scan_without_suffix(t, window, "SN-4")  # replaces the selected SN-3 in the box
        window.expect_text(UNIT, "SN-4")
        time.sleep(0.5)
        window.expect_text(TESTING, "SN-3")
        window.click(NEXT_UNIT)
        window.expect_text(UNIT, "SN-4")  # the next unit's, kept
    with t.step("unit 4"):
        focus_keyboard_window(t, app)
        app.x_key("f")
        window.expect_text(TESTED, "1 / 104")
    t.screenshot("ids")
    app.close()
    rows = ledger_rows(ledger)
    t.log(f"ledger: {rows}")
    assert [r[3] for r in rows[1:]] == ["SN-01", "SN-02", "SN-3", "SN-4"], rows
