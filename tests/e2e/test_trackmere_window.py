"""The Report rate window as people read it under Wine: resized by the test
to its minimum, to 1600 x 1000 and maximised, it lays out with no control
over another and none outside the client area (read from the controls'
rectangles); the Comparison panel takes room only with a comparison; a
verdict of seven reasons shows all seven; its size and place come back at
the next start."""

import copy
import os

from harness import Failure
from test_trackmere_plots import CLEAN, FAULTY, PLOT, drag_across_plot, log_rows, open_log, png_pixels
from test_trackmere_rate import RATE, REPORTS, TITLE, choose_file, rate_window, win_path
from test_trackmere_bench import DOWN, REASONS

SC_MAXIMIZE, SC_RESTORE = 0xF030, 0xF120
HISTOGRAM, COMPARE, COMPARE_GROUP, COMPARE_FIRST = 1104, 1506, 1508, 1520
BS_GROUPBOX, BS_TYPEMASK = 7, 0xF
EM_GETLINECOUNT, EM_LINEINDEX, EM_POSFROMCHAR, EM_GETFIRSTVISIBLELINE = 0xBA, 0xBB, 0xD6, 0xCE


def layout_problems(rate):
    """What is wrong with the window's layout now: controls outside the
    client area, visible controls that overlap, and a control partly in a
    group box (a group box holds its controls whole)."""
    (width, height), children = rate.children()
    problems = []
    shown = [c for c in children if c["visible"]]
    for c in shown:
        x, y, w, h = c["rect"]
        if x < 0 or y < 0 or x + w > width or y + h > height:
            problems.append(f"control {c['id']} ({c['class']}) at {c['rect']} outside the client area {width} x {height}")
    def is_group(c):
        return c["class"] == "Button" and c["style"] & BS_TYPEMASK == BS_GROUPBOX
    for g in (c for c in shown if is_group(c)):
        gx, gy, gw, gh = g["rect"]
        for c in shown:
            x, y, w, h = c["rect"]
            inside = gx <= x and gy <= y and x + w <= gx + gw and y + h <= gy + gh
            if c is not g and x < gx + gw and gx < x + w and y < gy + gh and gy < y + h and not inside:
                problems.append(f"control {c['id']} ({c['class']}) at {c['rect']} lies partly in "
                                f"group box {g['id']} at {g['rect']}")
    boxes = [c for c in shown if not is_group(c)]
    for i, a in enumerate(boxes):
        ax, ay, aw, ah = a["rect"]
        for b in boxes[i + 1:]:
            if "msctls_updown32" in (a["class"], b["class"]):
                continue  # a spin control sits on its box's border, as Windows draws it
            bx, by, bw, bh = b["rect"]
            if ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah:
                problems.append(f"control {a['id']} ({a['class']}) at {a['rect']} overlaps "
                                f"control {b['id']} ({b['class']}) at {b['rect']}")
    return (width, height), problems


def check_layout(t, rate, what):
    size, problems = layout_problems(rate)
    t.log(f"{what}: client {size}, {len(problems)} problems")
    if problems:
        raise Failure(f"{what}, client {size[0]} x {size[1]}:\n" + "\n".join(problems[:12]))
    return size


def resize(t, rate, how):
    if how == "maximised":
        rate.syscommand(SC_MAXIMIZE)
        rate.expect_window(maximized=True)
    else:
        if rate.maximized():
            rate.syscommand(SC_RESTORE)
            rate.expect_window(maximized=False)
        rate.place(*how)
    rate.idle()


def test_the_window_lays_out_at_every_size(t):
    app, rate = open_log(t, FAULTY)
    minimum = check_layout(t, rate, "as it opens")
    plot_width = rate.state(PLOT)["rect"][2]
    for how in ((20, 20, 400, 300), (0, 0, 1600, 1000), "maximised"):
        with t.step(f"resized to {how}"):
            resize(t, rate, how)
            size = check_layout(t, rate, str(how))
            if how != "maximised" and how[2] == 400:
                assert tuple(size) == tuple(minimum), f"smaller than its minimum: {size}, not {minimum}"
            else:
                grown = rate.state(PLOT)["rect"][2]
                assert grown > plot_width + 200, f"the plot did not take the room: {grown} wide"
                t.screenshot(f"{how}")
    with t.step("a comparison takes its room, and gives it back when cleared"):
        wide = rate.state(HISTOGRAM)["rect"]
        assert not rate.visible(COMPARE_FIRST)
        choose_file(t, rate, COMPARE, "Compare with log", CLEAN)
        rate.expect(COMPARE_FIRST, visible=True)
        narrow = rate.state(HISTOGRAM)["rect"]
        assert narrow[2] < wide[2], (wide, narrow)
        check_layout(t, rate, "maximised with a comparison")
        rate.idle()
        t.screenshot("compared")
        resize(t, rate, (20, 20, 400, 300))
        check_layout(t, rate, "the minimum with a comparison")
    app.close()


def write_seven_reasons_log(path):
    """A 1000 Hz mouse moved along x only, with holes (5 ms, counts lost) and
    skipped polls (2 ms, the counts coming with the next report), whose Left
    button is pressed twice 5 ms apart and no other button."""
    with open(path, "w", newline="") as f:
        f.write("Seven reasons\r\n800\r\nxCount,yCount,Time (ms),buttonflags\r\n")
        ms = 0.0
        for i in range(3000):
            flags = {500: DOWN[0], 600: DOWN[0] << 1, 605: DOWN[0], 615: DOWN[0] << 1}.get(i, 0)
            x = 2 if (i // 250) % 2 == 0 else -2
            skipped = i % 100 == 74
            f.write(f"{2 * x if skipped else x},0,{ms:.4f},{flags}\r\n")
            ms += 5.0 if i % 50 == 49 else 2.0 if i % 100 == 73 else 1.0


def test_seven_reasons_are_all_shown(t):
    log = os.path.join(t.dir, "seven.csv")
    write_seven_reasons_log(log)
    app = t.start("Trackmere.exe", TITLE, args=("/load", win_path(log), "/expect-rate", "8000"))
    rate = rate_window(t, app, live=False)
    rate.expect_text(REPORTS, "3000", timeout=20)
    reasons = rate.text(REASONS).split("; ")
    t.log(f"reasons: {reasons}")
    if len(reasons) < 7:
        raise Failure(f"{len(reasons)} reasons, not at least 7: {reasons}")
    # Every line of the box is in sight, none scrolled away or cut.
    lines = rate.send(REASONS, EM_GETLINECOUNT)

    def top_of_line(n):  # EM_POSFROMCHAR: y in the high word
        return rate.send(REASONS, EM_POSFROMCHAR, rate.send(REASONS, EM_LINEINDEX, n)) >> 16
    line_height = top_of_line(1) - top_of_line(0) if lines > 1 else 13
    box_height = rate.state(REASONS)["rect"][3]
    bottom = top_of_line(lines - 1) + line_height
    t.screenshot("seven")
    if rate.send(REASONS, EM_GETFIRSTVISIBLELINE) != 0 or bottom > box_height:
        raise Failure(f"{lines} lines of {line_height} px, the last ending at {bottom}, in a box {box_height} high")
    app.close()


def test_the_size_and_place_come_back_at_the_next_start(t):
    normal = [60, 40, 1300, 900]
    for how in (tuple(normal), "maximised"):
        with t.step(f"{how}"):
            app, rate = open_log(t, CLEAN)
            resize(t, rate, how)
            app.close()
            app, rate = open_log(t, CLEAN)
            after = rate.window()
            assert after["maximized"] == (how == "maximised"), after
            check_layout(t, rate, "as it came back")
            if how == "maximised":
                # Restored: the place it had before it was maximised.
                rate.syscommand(SC_RESTORE)
            t.wait_until(lambda: rate.window()["rect"] == normal, f"the window at {normal}",
                         detail=lambda: f"at {rate.window()['rect']}")
            app.close()


LARGE = "Large plot"
PLOT_TYPE, RANGE_FROM, RANGE_TO, SAVE_PICTURE, SHOW_LARGE = 1500, 1503, 1504, 1505, 1512


def test_a_plot_opened_large_saves_at_its_size_and_takes_a_drag(t):
    app, rate = open_log(t, FAULTY)
    with t.step("a double-click on the plot opens it large"):
        x, y, w, h = rate.state(PLOT)["rect"]
        t.xdotool("mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2", "--delay", "80", "1")
        t.wintest("wait", LARGE, 10000, timeout=15)
    large = copy.copy(app)
    large.title = LARGE
    large.idle()
    with t.step("maximised and at 1200 x 800 it lays out"):
        resize(t, large, "maximised")
        check_layout(t, large, "the large plot maximised")
        resize(t, large, (40, 40, 1200, 800))
        check_layout(t, large, "the large plot at 1200 x 800")
        t.screenshot("large-window")
    with t.step("its plot type is the Report rate window's"):
        large.choose(PLOT_TYPE, 5)
        rate.expect(PLOT_TYPE, selection=5)
        rate.choose(PLOT_TYPE, 0)
        large.expect(PLOT_TYPE, selection=0)
    with t.step("Save picture saves the plot at its size in this window"):
        path = os.path.join(t.dir, "large.png")
        choose_file(t, large, SAVE_PICTURE, "Save picture", path)
        large.expect_text(1102, "Saved the plot to large.png.")
        width, height, colours = png_pixels(path)
        plot = large.state(PLOT)["rect"]
        assert (width, height) == (plot[2], plot[3]), ((width, height), plot)
        assert width > 1000 and height > 500, (width, height)
    with t.step("a drag on the large plot picks the range in both windows"):
        drag_across_plot(t, large)
        t.wait_until(lambda: rate.text(RANGE_FROM) != "", "the range boxes filled")
        start, end = float(rate.text(RANGE_FROM)), float(rate.text(RANGE_TO))
        assert large.text(RANGE_FROM) == rate.text(RANGE_FROM) and large.text(RANGE_TO) == rate.text(RANGE_TO)
        _, rows = log_rows(FAULTY)
        assert 0 < start < end < rows[-1][2], (start, end)
        rate.expect_text(REPORTS, str(len([r for r in rows if start <= r[2] <= end])))
    with t.step("Show large brings the window back, not a second one"):
        rate.click(SHOW_LARGE)
        large.idle()
    app.close()
