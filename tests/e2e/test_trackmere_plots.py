"""The Report rate window's plots under Wine, on made-up logs opened with
/load: every plot type draws, the time range cuts the figures, "Save
picture..." writes a PNG of the plot, and "Compare with log..." puts a second
log's figures beside the first's until the comparison is cleared."""

import os
import struct
import subprocess
import zlib

from harness import Failure
from test_trackmere_rate import TITLE, STATUS, REPORTS, choose_file, rate_window, win_path

LOGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "logs")
FAULTY = os.path.join(LOGS, "diagnostics-faulty.csv")
CLEAN = os.path.join(LOGS, "diagnostics-clean.csv")
PLOT = 1103
PLOT_TYPE, PLOT_AXIS, PLOT_STYLE, RANGE_FROM, RANGE_TO = 1500, 1501, 1502, 1503, 1504
SAVE_PICTURE, COMPARE, COMPARE_CLEAR, COMPARE_THIS, COMPARE_OTHER = 1505, 1506, 1507, 1510, 1511
COMPARE_FIRST, COMPARE_OTHER_FIRST = 1520, 1535  # row 0 reports, 9 motion x
EN_KILLFOCUS = 0x0200
BLUE = (20, 90, 200)     # the window's log
ORANGE = (230, 110, 0)   # a compared log

TYPES = ["Interval vs time", "Report rate vs time", "x counts vs time", "y counts vs time",
         "x and y counts vs time", "x velocity vs time", "y velocity vs time",
         "x and y velocity vs time", "Path (x against y)"]


def log_rows(path):
    """(description, [(x, y, ms)]) of one of our made-up logs."""
    with open(path) as f:
        lines = f.read().splitlines()
    rows = [line.split(",") for line in lines[3:] if line]
    return lines[0], [(int(r[0]), int(r[1]), float(r[2])) for r in rows]


def plot_colours(t, rate):
    x, y, w, h = rate.state(PLOT)["rect"]
    return {tuple(p) for row in t.screen(x, y, w, h) for p in row}


def png_pixels(path):
    """(width, height, set of (r, g, b)) of an 8-bit RGB or RGBA PNG, read
    here so that the test trusts no decoder of the writer's kind."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path} is not a PNG: {data[:8]!r}")
    pos, idat, head = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            raise Failure(f"{path}: bad CRC in {kind}")
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = head
    assert depth == 8 and colour in (2, 6) and interlace == 0, head
    bpp = 3 if colour == 2 else 4
    raw, stride, prev, colours = zlib.decompress(idat), width * bpp, bytearray(width * bpp), set()
    for row in range(height):
        kind, line = raw[row * (stride + 1)], bytearray(raw[row * (stride + 1) + 1:(row + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        colours.update(tuple(line[i:i + 3]) for i in range(0, stride, bpp))
        prev = line
    return width, height, colours


def drag_across_plot(t, window):
    """A drag with the left button over the window's left plot (the Report
    rate window's or the large plot's), from a fifth to three fifths of the
    width inside its axes."""
    x, y, w, h = window.state(PLOT)["rect"]
    left, width = x + 40, w - 46  # inside the axes
    t.xdotool("mousemove", str(left + width // 5), str(y + h // 2), "mousedown", "1",
              "mousemove", str(left + width * 3 // 5), str(y + h // 2), "mouseup", "1")


def open_log(t, path):
    app = t.start("Trackmere.exe", TITLE, args=("/load", win_path(path)))
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, str(len(log_rows(path)[1])), timeout=20)
    return app, rate


def test_every_plot_type_draws_and_the_range_cuts_the_figures(t):
    app, rate = open_log(t, FAULTY)
    assert rate.state(PLOT_TYPE)["items"] == TYPES
    for index, name in enumerate(TYPES):
        with t.step(name):
            rate.choose(PLOT_TYPE, index)
            rate.idle()
            assert BLUE in plot_colours(t, rate), f"{name}: no series drawn"
    rate.choose(PLOT_TYPE, 0)
    _, rows = log_rows(FAULTY)
    for start, end in (("100", "500"), ("1000", ""), ("", "")):
        with t.step(f"range {start or 'start'} to {end or 'end'}"):
            rate.set_text(RANGE_FROM, start)
            rate.set_text(RANGE_TO, end)
            rate.command(RANGE_TO, EN_KILLFOCUS)
            inside = [r for r in rows if (not start or r[2] >= float(start)) and (not end or r[2] <= float(end))]
            rate.expect_text(REPORTS, str(len(inside)))
            rate.expect_text(1121, str(sum(r[0] for r in inside)))  # motion x
    with t.step("a range that cannot be read keeps the one shown"):
        rate.set_text(RANGE_FROM, "500")
        rate.set_text(RANGE_TO, "100")
        rate.command(RANGE_TO, EN_KILLFOCUS)
        rate.expect_text(STATUS, "The range takes ms of the log, 0 or more, From before To; the range shown is kept.")
        rate.expect_text(REPORTS, str(len(rows)))
    with t.step("a drag on the plot picks the range"):
        drag_across_plot(t, rate)
        # The boxes still hold the unreadable "500" and "100": wait for both
        # to show the drag's range, not only the first one to change.
        t.wait_until(lambda: rate.text(RANGE_FROM) not in ("", "500") and rate.text(RANGE_TO) not in ("", "100"),
                     "the range boxes filled by the drag")
        start, end = float(rate.text(RANGE_FROM)), float(rate.text(RANGE_TO))
        last = rows[-1][2]
        assert 0 < start < end < last, (start, end, last)
        inside = [r for r in rows if start <= r[2] <= end]
        rate.expect_text(REPORTS, str(len(inside)))
    t.screenshot("types")
    app.close()


def test_save_picture_writes_a_png_of_the_plot(t):
    app, rate = open_log(t, FAULTY)
    for index in (0, 8):  # interval, path
        with t.step(TYPES[index]):
            rate.choose(PLOT_TYPE, index)
            path = os.path.join(t.dir, f"plot-{index}.png")
            choose_file(t, rate, SAVE_PICTURE, "Save picture", path)
            rate.expect_text(STATUS, f"Saved the plot to plot-{index}.png.")
            width, height, colours = png_pixels(path)
            assert (width, height) == (800, 450)
            assert (255, 255, 255) in colours and BLUE in colours and len(colours) > 4, sorted(colours)[:10]
    app.close()


def test_compare_shows_both_logs_figures_until_cleared(t):
    app, rate = open_log(t, FAULTY)
    faulty_name, faulty = log_rows(FAULTY)
    clean_name, clean = log_rows(CLEAN)
    assert rate.text(COMPARE_OTHER) == "" and not rate.enabled(COMPARE_CLEAR)
    choose_file(t, rate, COMPARE, "Compare with log", CLEAN)
    rate.expect_text(COMPARE_OTHER, clean_name)
    rate.expect_text(COMPARE_THIS, "This log")
    expected = [(COMPARE_FIRST, len(faulty)), (COMPARE_OTHER_FIRST, len(clean)),
                (COMPARE_FIRST + 9, sum(r[0] for r in faulty)), (COMPARE_OTHER_FIRST + 9, sum(r[0] for r in clean)),
                (COMPARE_FIRST + 2, 1000), (COMPARE_OTHER_FIRST + 2, 1000)]
    for control, value in expected:
        rate.expect_text(control, str(value))
    colours = plot_colours(t, rate)
    assert BLUE in colours and ORANGE in colours, "both logs on the plot"
    t.screenshot("compared")
    rate.click(COMPARE_CLEAR)
    rate.expect_text(COMPARE_OTHER, "")
    rate.expect_text(COMPARE_OTHER_FIRST, "")
    rate.expect(COMPARE_CLEAR, enabled=False)
    assert ORANGE not in plot_colours(t, rate)
    assert faulty_name and rate.text(REPORTS) == str(len(faulty))
    app.close()
