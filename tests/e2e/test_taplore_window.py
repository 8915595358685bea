"""The Key timing window as people read it under Wine: with a failing unit's
rows, resized by the test to its minimum, to 1600 x 1000 and maximised, it
lays out with no control over another and none outside the client area (read
from the controls' rectangles) and the list takes the room; every column
header of its list is whole in each language; its size and place come back
at the next start."""

from harness import Failure
from test_taplore_bench import VERDICT
from test_taplore_timing import EXE, LIST, TITLE, open_timing_window, set_threshold
from test_trackmere_window import check_layout, resize

# The header draws its text inset by three edges (SM_CXEDGE, 2 px) on either
# side: narrower than text + 12 px and it ends in "...".
HEADER_INSET = 12


def failing_unit(t, app, window):
    """A chattering A (pressed again 8 ms after its release, the threshold
    raised to 200 ms) and a few more keys: FAIL, with rows in the list."""
    set_threshold(window, "200")
    # Activated, not clicked: at 120 dpi this window covers the keyboard
    # window's top left corner.
    t.wintest("activate", app.title)
    app.expect_window(foreground=True)
    app.x_focus()
    t.xdotool("keydown", "a", "sleep", "0.08", "keyup", "a", "sleep", "0.008",
              "keydown", "a", "sleep", "0.08", "keyup", "a")
    t.xdotool("key", "--delay", "60", "s", "d", "space", "Left", "Right")
    t.wait_until(lambda: len(t.wintest("listview", window.title, LIST)["rows"]) == 6, "six keys listed")
    t.log(f"rows: {t.wintest('listview', window.title, LIST)['rows']}")
    window.expect_text(VERDICT, "FAIL")
    t.wintest("activate", window.title)
    window.idle()


def cut_headers(t, window):
    """The columns whose header text does not fit in them, and the list's
    columns as read."""
    answer = t.wintest("columns", window.title, LIST)
    columns = answer["columns"]
    cut = [c for c in columns if c["width"] < c["text_width"] + HEADER_INSET]
    return cut, answer


def test_the_window_lays_out_at_every_size(t):
    app = t.start(EXE, TITLE)
    window = open_timing_window(t, app)
    failing_unit(t, app, window)
    opened = check_layout(t, window, "as it opens")
    t.screenshot("opened")
    sizes = {}
    for how in ((20, 20, 300, 200), (0, 0, 1600, 1000), "maximised"):
        with t.step(f"resized to {how}"):
            resize(t, window, how)
            sizes[how] = check_layout(t, window, str(how)), window.state(LIST)["rect"]
            cut, _ = cut_headers(t, window)
            assert not cut, f"headers cut: {cut}"
            t.screenshot(f"{how}")
    (minimum, small), (large, grown) = sizes[(20, 20, 300, 200)], sizes["maximised"]
    assert minimum[0] <= opened[0] and minimum[1] == opened[1], f"smaller than its minimum: {minimum}, {opened}"
    # The list takes all the room that is added.
    assert grown[2] - small[2] == large[0] - minimum[0], (grown, small, large, minimum)
    assert grown[3] - small[3] == large[1] - minimum[1], (grown, small, large, minimum)
    app.close()


def test_every_column_header_is_whole(t):
    for locale in (None, "zh_CN.UTF-8", "zh_TW.UTF-8"):
        with t.step(f"locale {locale or 'default'}"):
            t.wintest("regdelete", "Software\\Brannoc")  # opened as the first time, not as last closed
            app = t.start(EXE, TITLE, env={"LC_ALL": locale} if locale else None)
            window = open_timing_window(t, app)
            cut, answer = cut_headers(t, window)
            t.log(f"columns: {answer}")
            if cut:
                raise Failure(f"headers cut: {cut}")
            # As it first opens every column is in view, not only whole.
            total = sum(c["width"] for c in answer["columns"])
            assert total <= answer["client_width"], f"{total} px of columns in a list {answer['client_width']} wide"
            app.close()


def test_the_size_and_place_come_back_at_the_next_start(t):
    normal = [60, 40, 900, 700]
    for how in (tuple(normal), "maximised"):
        with t.step(f"{how}"):
            app = t.start(EXE, TITLE)
            window = open_timing_window(t, app)
            resize(t, window, how)
            app.close()
            app = t.start(EXE, TITLE)
            window = open_timing_window(t, app)
            after = window.window()
            assert after["maximized"] == (how == "maximised"), after
            check_layout(t, window, "as it came back")
            if how == "maximised":
                # Restored: the place it had before it was maximised.
                window.syscommand(0xF120)  # SC_RESTORE
            t.wait_until(lambda: window.window()["rect"] == normal, f"the window at {normal}",
                         detail=lambda: f"at {window.window()['rect']}")
            app.close()
