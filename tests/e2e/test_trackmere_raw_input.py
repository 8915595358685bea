"""Trackmere's raw-input reader as the build under test reads it: the 64-bit
build, or the 32-bit release under WOW64, where GetRawInputBuffer lays its
blocks out in the 64-bit form and the reader has to find that out from the
blocks. Every kind of report a mouse sends, counted and named."""

import re

from test_trackmere_rate import DEVICE, REPORTS, SUM_X, SUM_Y, WHEEL_DOWN, WHEEL_UP, TITLE, mouse, open_rate, \
    settled_reports, summary

WINE_MOUSE = "HID mouse (VID 845E, PID 0001)"  # the device Wine gives SendInput's input
BUTTON_FIRST = 1130  # presses, bounces and shortest gap of each button, three ids apart
BUTTONS = ("Left", "Right", "Middle", "X1", "X2")  # wintest's buttons 1 to 5


def test_the_reader_names_the_device_and_counts_every_kind_of_report(t):
    app = t.start("Trackmere.exe", TITLE)
    rate = open_rate(t, app)
    before = settled_reports(t, rate)
    # A 1 kHz mouse moving into the corner, each button pressed twice (a
    # press, 100 ms up, a press: no bounce), three notches up and two down.
    sent = mouse(t, "move", 500, 1000, 2, 1)["events"]
    for button in range(1, len(BUTTONS) + 1):
        sent += mouse(t, "press", button, 40, 100)["events"]
    sent += mouse(t, "wheel", 3, 20000, 120)["events"]
    sent += mouse(t, "wheel", 2, 20000, -120)["events"]
    rate.expect_text(REPORTS, str(before + sent), timeout=15)
    rate.expect_text(SUM_X, "1000")
    rate.expect_text(SUM_Y, "500")
    rate.expect_text(WHEEL_UP, "3")
    rate.expect_text(WHEEL_DOWN, "2")
    for b, name in enumerate(BUTTONS):
        with t.step(f"{name} pressed twice"):
            rate.expect_text(BUTTON_FIRST + 3 * b, "2")
            rate.expect_text(BUTTON_FIRST + 3 * b + 1, "0")
    assert WINE_MOUSE in rate.state(DEVICE)["items"], rate.state(DEVICE)["items"]
    s = summary(t, rate)
    assert s["device"] == WINE_MOUSE, s.groupdict()
    assert s["lost"] == "0", s.groupdict()
    buttons = re.search(r"\r\nButtons: ([^\r\n]*)\r\n", s.string).group(1)
    assert buttons == "; ".join(f"{name} 2 presses, 0 bounces" for name in BUTTONS), buttons
    # The blocks were read as blocks: a reader that fell back to one report
    # at a time says so at the end of the Capture line.
    assert "read one report at a time" not in s.string, s.string
