"""Stress under Wine: many rounds of the things that must always hold, with
bounded waits. Random choices come from a fixed seed (STRESS_SEED changes it);
every failure message names the round and the choices made."""

import os
import random
import subprocess
import time

from harness import BIN_DIR, Failure, Sheet

TAPLORE = "Taplore.exe"
TAPLORE_TITLE = "Ostrel Taplore V1.4 by Brannoc"
STOP = 1001

VK_CAPITAL, VK_NUMLOCK, VK_SCROLL = 0x14, 0x90, 0x91
LOCK_KEYSYMS = {VK_CAPITAL: "Caps_Lock", VK_NUMLOCK: "Num_Lock", VK_SCROLL: "Scroll_Lock"}
# The order in which the tester puts lock keys back.
RESTORE_ORDER = (VK_CAPITAL, VK_NUMLOCK, VK_SCROLL)
LLKHF_INJECTED = 0x10
# The lamp cells of the picture, unlit in the idle band, lit in the pressed band.
LAMP_SHEET = Sheet("resources/taplore/sheet_us.bmp", bands={"off": 0, "on": 325})
LAMPS = {VK_NUMLOCK: (690, 77, 15, 13), VK_CAPITAL: (732, 77, 15, 13), VK_SCROLL: (775, 77, 15, 13)}


def rng():
    return random.Random(int(os.environ.get("STRESS_SEED", "2010")))


def lamps(app, label):
    shown = {}
    for vk, rect in LAMPS.items():
        look, detail = app.key_look(LAMP_SHEET, rect)
        if look is None:
            raise Failure(f"{label}: lamp of vk {vk:#x} is neither lit nor unlit: {detail}")
        shown[vk] = look
    return shown


def injected_lock_events(events):
    return [(e["event"], e["vk"]) for e in events
            if e["vk"] in LOCK_KEYSYMS and e["flags"] & LLKHF_INJECTED]


def test_taplore_puts_lock_keys_back_after_random_presses(t):
    """Random lock presses through X during a test, then Stop or close: the
    tester presses exactly the locks whose lamp differs from the lamp at the
    start, once each, Caps first, then Num, then Scroll, and no other lock.
    The lamps are the tester's view: under Wine the lock states follow X
    (Xvfb's keymap has no Scroll Lock state at all), and the tester's own
    presses move Wine's state only until the next key event, so the count of
    presses alone does not say which lamps changed."""
    r = rng()
    # Wine follows the X server's lock states, and the tester's own presses
    # do not reach X: each round, X is put back by pressing again the locks
    # pressed an odd number of times.
    x_toggled = set()
    try:
        for round_no in range(6):
            presses = {vk: r.randrange(4) for vk in RESTORE_ORDER}
            sequence = [LOCK_KEYSYMS[vk] for vk, n in presses.items() for _ in range(n)]
            r.shuffle(sequence)
            end = r.choice(["stop", "close"])
            label = f"round {round_no}: presses {sequence}, then {end}"
            with t.step(label):
                app = t.start(TAPLORE, TAPLORE_TITLE)
                watch = t.watch_keys(60000)
                time.sleep(0.3)
                snapshot = lamps(app, label)
                if sequence:
                    app.x_key(*sequence, delay_ms=40)
                    x_toggled ^= {vk for vk in RESTORE_ORDER if presses[vk] % 2}
                    # Every X press has gone through the hooks (the watcher's runs first).
                    watch.wait_events(lambda ev: len([e for e in ev if e["vk"] in LOCK_KEYSYMS
                                                      and e["event"] == "up"
                                                      and not e["flags"] & LLKHF_INJECTED])
                                      >= len(sequence), what=f"the X lock presses ({label})")
                time.sleep(0.2)
                shown = lamps(app, label)
                differ = [vk for vk in RESTORE_ORDER if shown[vk] != snapshot[vk]]
                expected = [(kind, vk) for vk in differ for kind in ("down", "up")]
                t.log(f"{label}: lamps {snapshot} -> {shown}, expecting {expected}")
                if end == "stop":
                    app.click(STOP)
                else:
                    app.close()
                watch.wait_events(lambda ev: len(injected_lock_events(ev)) >= len(expected),
                                  what=f"the tester's lock presses ({label})")
                time.sleep(0.5)  # anything more would come now
                watch._drain(0.2)
                got = injected_lock_events(watch.events)
                if got != expected:
                    raise Failure(f"{label}: tester pressed {got}, expected {expected}")
                if end == "stop":
                    app.close()
                    time.sleep(0.3)
                    watch._drain(0.2)
                    got = injected_lock_events(watch.events)
                    if got != expected:
                        raise Failure(f"{label}: closing after Stop pressed more locks: {got}")
                watch.close()
    finally:
        for vk in x_toggled:
            t.xdotool("key", LOCK_KEYSYMS[vk])


def expect_keys_reach_sink(t, sink, vk, scan, what):
    # A click makes the sink the foreground window: under Wine a killed
    # program's window stays foreground until the X focus really changes.
    t.mouse_move_to(200, 200)
    t.xdotool("click", "1")
    t.keys(f"{vk:#x}:{scan:#x}")
    sink.wait_events(lambda ev: any(e["event"] == "up" and e["vk"] == vk for e in ev), what=what)


def test_taplore_keys_reach_other_windows_after_close_and_after_kill(t):
    """While Taplore runs, keys are swallowed; after it closes, and after its
    process is killed, keys reach another window again."""
    sink = t.key_sink(60000)
    app = t.start(TAPLORE, TAPLORE_TITLE)
    t.keys("0x43:0x2E")  # C, swallowed by the hook
    app.expect_text(1002, "VK: 0x43  SC: 0x2E  Flags: 0x90")
    time.sleep(0.3)
    sink._drain(0.1)
    if any(e.get("vk") == 0x43 for e in sink.events):
        raise Failure("a key reached another window while Taplore's hook was installed")
    app.close()
    expect_keys_reach_sink(t, sink, 0x44, 0x20, "D after Taplore closed")

    app = t.start(TAPLORE, TAPLORE_TITLE)
    t.keys("0x45:0x12")
    app.expect_text(1002, "VK: 0x45  SC: 0x12  Flags: 0x90")
    if not app.kill():
        raise Failure("Taplore survived SIGKILL")
    app.closed = True
    expect_keys_reach_sink(t, sink, 0x46, 0x21, "F after Taplore was killed")


TRACKMERE = "Trackmere.exe"
TRACKMERE_TITLE = "Trackmere V0.1"
START, STOP_RUN, EXIT = 1002, 1003, 2
CYCLES = int(os.environ.get("STRESS_CYCLES", "300"))


def moving_pointer(t, seconds):
    """An xdotool process that keeps moving the pointer in small circles for
    about `seconds`; end it by its PID."""
    steps = []
    for i in range(int(seconds / 0.02)):
        dx, dy = [(3, 0), (0, 3), (-3, 0), (0, -3)][i % 4]
        steps += ["mousemove_relative", "--", str(dx), str(dy), "sleep", "0.02"]
    return subprocess.Popen(["xdotool", *steps], env=t.x_env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)


def test_trackmere_start_stop_start_cycles_then_exit_during_a_run(t):
    """Start, Stop and Start again, CYCLES times, while the pointer moves;
    then Exit while a run goes on. Every click is answered (wintest gives each
    15 s), the window keeps answering, and the process ends."""
    app = t.start(TRACKMERE, TRACKMERE_TITLE)
    app.x_focus()
    t.mouse_move_to(800, 600)
    mover = moving_pointer(t, 300)
    slowest = (0.0, "")
    try:
        for cycle in range(CYCLES):
            for what, id in (("Start", START), ("Stop", STOP_RUN), ("Start again", START)):
                began = time.monotonic()
                app.click(id)
                took = time.monotonic() - began
                if took > slowest[0]:
                    slowest = (took, f"{what} of cycle {cycle}")
            if cycle % 50 == 49:
                if not app.running():
                    raise Failure(f"Trackmere ended during cycle {cycle}")
                app.expect(STOP_RUN, enabled=True)
        t.log(f"slowest click: {slowest[1]}, {slowest[0] * 1000:.0f} ms")
        app.expect(STOP_RUN, enabled=True)  # a run is going on
        app.command(EXIT)
        app.expect_exit()
    finally:
        mover.kill()
        mover.wait(timeout=5)


if not os.path.isfile(os.path.join(BIN_DIR, TRACKMERE)):
    # Not built in this revision: the test is not collected.
    del test_trackmere_start_stop_start_cycles_then_exit_during_a_run
