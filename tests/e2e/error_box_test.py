"""Where the error box opens: centred over Form1 while the window is shown,
on a private X server without a window manager and again under openbox,
where both windows wear frames.

Usage: error_box_test.py PROGRAM ARTIFACTS_DIR
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_test import BUTTON_CENTRE, check, write_values  # noqa: E402
from x11session import (SCREEN_HEIGHT, SCREEN_WIDTH, WAIT_SECONDS, TestFailure,  # noqa: E402
                        XSession, end_on_sigterm, run_in_scratch)

FORM_PLACE = (192, 114)
# Qt's rectangles end on their last pixel, so a centre may fall half a pixel
# either way of the exact one. Where the manager frames the box too late for
# Qt to say so, the box is centred by the frame of its window, which may be a
# border taller than its own (openbox gives a main window a bottom handle, a
# dialog none): half of that on top.
CENTRE_SLACK = 2
# Long enough for any window manager to have framed and placed the box.
PLACE_SECONDS = 20


def centre(rect):
    left, top, width, height = rect
    return (left + (width - 1) / 2, top + (height - 1) / 2)


def settled_frame(x, window):
    """The window's frame once it has stopped moving: a window manager
    frames and places a new window in its own time."""
    deadline = time.monotonic() + WAIT_SECONDS
    last = x.frame_geometry(window)
    while True:
        time.sleep(0.3)
        now = x.frame_geometry(window)
        if now == last:
            return now
        if time.monotonic() > deadline:
            raise TestFailure(f"window {window} kept moving: {last}, then {now}")
        last = now


def misplaced(form_frame, box_frame):
    """What is wrong with the box's place over Form1, or None."""
    left, top, width, height = box_frame
    if left < 0 or top < 0 or left + width > SCREEN_WIDTH or top + height > SCREEN_HEIGHT:
        return f"the box {box_frame} leaves the screen"
    (form_x, form_y), (box_x, box_y) = centre(form_frame), centre(box_frame)
    if abs(box_x - form_x) > CENTRE_SLACK or abs(box_y - form_y) > CENTRE_SLACK:
        return (f"the box {box_frame} is centred at ({box_x}, {box_y}), "
                f"Form1 {form_frame} at ({form_x}, {form_y})")
    return None


def check_box_over_form(program, artifacts, work, managed):
    name = "managed" if managed else "bare"
    with XSession(artifacts) as x:
        if managed:
            x.start_window_manager()
        write_values(work, "1.2345\n")
        process = x.start([program], work, f"valuechart-{name}.log")
        form = x.find_window("^Form1$", process)
        form_frame = settled_frame(x, form)
        check(form_frame[:2] == FORM_PLACE, f"{name}: Form1's frame at {form_frame}")
        x.click(form, *BUTTON_CENTRE)
        box = x.find_window("^valuechart$", process)
        # A window manager frames and places the box in its own time, so the
        # place is read until it holds or the wait runs out.
        deadline = time.monotonic() + PLACE_SECONDS
        while True:
            box_frame = x.frame_geometry(box)
            failure = misplaced(form_frame, box_frame)
            if failure is None or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        x.screenshot(f"error-box-{name}")
        check(failure is None, f"{name}: {failure}")
        x.press_key(box, "Return")
        x.wait_until_gone("^valuechart$")
        x.close(form)
        code = x.wait_for_exit(process)
        check(code == 0, f"{name}: valuechart ended with {code}")


def run(program, artifacts, work):
    check_box_over_form(program, artifacts, work, managed=False)
    check_box_over_form(program, artifacts, work, managed=True)


def main():
    end_on_sigterm()
    program, artifacts = sys.argv[1], sys.argv[2]
    return run_in_scratch(run, program, artifacts, "valuechart-error-box-",
                          lambda name: name.endswith(".log"))


if __name__ == "__main__":
    sys.exit(main())
