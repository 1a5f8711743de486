"""The built program on a Wayland desktop that runs X programs too.

Usage: wayland_test.py PROGRAM ARTIFACTS_DIR

With both DISPLAY and WAYLAND_DISPLAY set and no platform chosen, the program
must run on the X server, where it can place its window: Form1's frame at
192,114 and its client area 967x577, framed by the desktop. Where X is not
there (no DISPLAY, or one that does not answer) or the user chose Wayland, it
must start on Wayland all the same. Exits 77, which CTest counts as skipped,
where weston or Xwayland is not installed.
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_test import BUTTON_CENTRE, CHART, PANEL_MINT, POINT_BLUE, RATES, check, write_values  # noqa: E402,E501
from westonsession import TOOLS, WestonSession  # noqa: E402
from x11session import WAIT_SECONDS, TestFailure, end_on_sigterm, run_in_scratch  # noqa: E402

SKIPPED = 77
FRAME_PLACE = (192, 114)
CLIENT_SIZE = (967, 577)
START_ATTEMPTS = 8


def chart_at(image, client_left, client_top):
    return image.region(client_left + CHART[0], client_top + CHART[1], CHART[2], CHART[3])


def _find(row, wanted, last):
    # A match must start on a pixel, not inside one.
    pos = row.rfind(wanted) if last else row.find(wanted)
    while pos > 0 and pos % 3:
        pos = row.rfind(wanted, 0, pos + 2) if last else row.find(wanted, pos + 1)
    return pos // 3 if pos >= 0 else None


def bounds(image, colour, min_span=64):
    """(left, top, width, height) around the pixels of colour, or None. Rows
    where the colour spans fewer than min_span pixels do not count: the
    window icon in a drawn title bar holds the panel's mint as well."""
    wanted = bytes(colour)
    stride = image.width * 3
    found = []
    for y in range(image.height):
        row = image.data[y * stride:(y + 1) * stride]
        first = _find(row, wanted, False)
        if first is None:
            continue
        last = _find(row, wanted, True)
        if last - first + 1 >= min_span:
            found.append((y, first, last))
    if not found:
        return None
    left = min(first for _, first, _ in found)
    right = max(last for _, _, last in found)
    return (left, found[0][0], right - left + 1, found[-1][0] - found[0][0] + 1)


def frame_origin(image, client):
    """Top-left corner of the frame drawn around the client area: from just
    outside the client, walk out while the colour stays the frame's."""
    left, top, width, height = client
    y = top + height // 2
    x = left - 1
    while x > 0 and image.pixel(x - 1, y) == image.pixel(left - 1, y):
        x -= 1
    column = left + width // 4  # clear of the title text and the buttons
    row = top - 1
    while row > 0 and image.pixel(column, row - 1) == image.pixel(column, top - 1):
        row -= 1
    return x, row


def window_id(text):
    # xprop shows a window as "window id # 0x400006".
    _, mark, number = text.rpartition("window id # ")
    return int(number.split()[0], 16) if mark else None


def settled(x, name, window, accept):
    """Waits until the window manager has put the window in its place (the
    X geometry holds still across a screenshot) and accept(image, geometry)
    holds; the image and the geometry. Windows are mapped first and placed
    after, so a geometry read at once may not be the final one."""
    seen = {}

    def step(image):
        geometry = x.geometry(window)
        done = geometry == seen.get("geometry") and accept(image, geometry)
        seen["geometry"] = geometry
        return done

    image = x.wait_for_image(name, step)
    return image, seen["geometry"]


def start_placed(x, program, work):
    """Starts the program and waits for Form1 to settle on X; the process,
    the window, the screenshot and the client geometry. Weston 10 has a race
    of its own: when Xwayland commits the window's first picture before
    weston has paired the X window with its surface, the shell maps it at a
    place it picks itself and never applies the place the window asked for.
    The program cannot prevent that (weston ignores later moves), and on a
    loaded machine it strikes one start in two, so a start the compositor
    misplaced, with the program's request plainly right, is made again."""
    for attempt in range(1, START_ATTEMPTS + 1):
        process = x.start([program], work, f"x11-{attempt}.log")
        form = x.find_window("^Form1$", process)
        image, client = settled(x, "x11-started", form, lambda im, g: chart_at(
            im, g[0], g[1]).count(PANEL_MINT) > 0)
        frame = frame_origin(image, client)
        if frame == FRAME_PLACE:
            return process, form, image, client
        hints = x.property(form, "WM_NORMAL_HINTS")
        asked = "user specified location: {}, {}".format(*FRAME_PLACE)
        check(asked in hints, f"Form1's frame at {frame}; the window asked for: {hints}")
        print(f"X11 run: weston put Form1's frame at {frame[0]},{frame[1]} although it asked "
              f"for {FRAME_PLACE[0]},{FRAME_PLACE[1]} (weston's map race); starting again")
        x.close(form)
        x.wait_for_exit(process)
        x.wait_for_image("x11-misplaced-closed", lambda im: im.count(PANEL_MINT) == 0)
    raise TestFailure(f"weston misplaced Form1 on all {START_ATTEMPTS} starts; see x11-started.png")


def on_x11(x, program, work):
    """Both displays and no platform chosen: the window must be on X."""
    process, form, started, client = start_placed(x, program, work)
    left, top, width, height = client
    frame = frame_origin(started, client)
    check((width, height) == CLIENT_SIZE, f"Form1's client area is {width}x{height}")
    check(frame != (left, top), "Form1 has no frame of the desktop's")
    # The mint chart panel, to know Form1's chart again on Wayland.
    panel = bounds(started, PANEL_MINT)
    print(f"X11 run: platform xcb on {x.display}; frame at {frame[0]},{frame[1]}, "
          f"client area at {left},{top}, {width}x{height}")

    write_values(work, "".join(f"{rate}\n" for rate in RATES))
    x.click(form, *BUTTON_CENTRE)
    loaded = x.wait_for_image(
        "x11-loaded", lambda im: chart_at(im, left, top).count(POINT_BLUE) > 100)
    mint = chart_at(loaded, left, top).count(PANEL_MINT)
    print("X11 run: a click loaded the value file")

    write_values(work, "10852\n1.0871\n")
    x.click(form, *BUTTON_CENTRE)
    box = x.find_window("^valuechart$", process)
    check(window_id(x.property(box, "WM_TRANSIENT_FOR")) == form,
          "the message box does not belong to Form1")
    check("_NET_WM_WINDOW_TYPE_DIALOG" in x.property(box, "_NET_WM_WINDOW_TYPE"),
          "the message box is not a dialog")

    # Weston does not tell X where it shows a dialog, so look at the
    # screen: the box must cover much of the chart, stacked above Form1.
    box_width, box_height = x.geometry(box)[2:]
    covered = {}

    def over_chart(image):
        covered["pixels"] = mint - chart_at(image, left, top).count(PANEL_MINT)
        return covered["pixels"] >= box_width * box_height // 2

    try:
        x.wait_for_image("x11-error", over_chart)
    except TestFailure:
        raise TestFailure(f"the message box ({box_width}x{box_height}) covers only "
                          f"{covered['pixels']} pixels of the chart; see x11-error.png")
    # Keys need a keyboard, which the headless desktop has not: close the
    # box as its frame's close button would.
    x.close(box)
    x.wait_until_gone("^valuechart$")
    print(f"X11 run: the error box, {box_width}x{box_height}, showed as Form1's dialog "
          f"over its chart")

    x.close(form)
    code = x.wait_for_exit(process)
    check(code == 0, f"valuechart ended with {code}; see the x11 logs")
    x.wait_for_image("x11-closed", lambda im: im.count(PANEL_MINT) == 0)
    return panel


def on_wayland(x, program, work, name, env, chart_size):
    """The window must show on Wayland as Form1, a Wayland client's top-level
    window, with the chart drawn at its designed size, wherever the
    compositor puts it, and not on the X display; its place and size."""
    process = x.start([program], work, name + ".log", env)
    seen = {}

    def shown(image):
        if process.poll() is not None:
            return True
        if (bounds(image, PANEL_MINT) or (0, 0, 0, 0))[2:] != chart_size:
            return False
        seen["views"] = [view for view in x.views() if view[1] == process.pid]
        return bool(seen["views"])

    x.wait_for_image(name, shown)
    check(process.poll() is None, f"valuechart ended with {process.returncode}; see {name}.log")
    check(not x.windows("^Form1$"), "Form1 opened on the X display")
    check(len(seen["views"]) == 1, f"valuechart shows {seen['views']}")
    role, _, title, place = seen["views"][0]
    check((role, title) == ("xdg_toplevel", "Form1"),
          f"valuechart shows a {role} window titled {title!r}")
    process.kill()
    process.wait(timeout=WAIT_SECONDS)
    x.wait_for_image(name + "-closed", lambda im: im.count(PANEL_MINT) == 0)
    return place


def run(program, artifacts, work):
    with WestonSession(artifacts) as x:
        panel = on_x11(x, program, work)
        no_display = x.environment()
        del no_display["DISPLAY"]
        dead_display = x.environment()
        dead_display["DISPLAY"] = unused_display()
        chosen = x.environment()
        chosen["QT_QPA_PLATFORM"] = "wayland"
        runs = [("wayland-only", no_display, "only WAYLAND_DISPLAY set"),
                ("wayland-dead-x", dead_display,
                 f"DISPLAY={dead_display['DISPLAY']} with no server behind it"),
                ("wayland-chosen", chosen, "QT_QPA_PLATFORM=wayland beside a working X")]
        for name, env, what in runs:
            place = on_wayland(x, program, work, name, env, panel[2:])
            print(f"Wayland run ({what}): platform wayland, Form1 an xdg_toplevel of "
                  "{2}x{3} at {0},{1} as the compositor chose, ".format(*place) +
                  f"chart panel {panel[2]}x{panel[3]} as on X")


def unused_display():
    # A display number no server has taken: no lock file, no socket.
    for number in range(1000, 2000):
        if not (os.path.exists(f"/tmp/.X{number}-lock") or
                os.path.exists(f"/tmp/.X11-unix/X{number}")):
            return f":{number}"
    raise TestFailure("no unused X display number")


def main():
    end_on_sigterm()
    program, artifacts = os.path.abspath(sys.argv[1]), sys.argv[2]
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        print("SKIPPED: not installed: " + ", ".join(missing) + " (run scripts/setup.sh)")
        return SKIPPED
    return run_in_scratch(run, program, artifacts, "valuechart-wayland-",
                          lambda name: name.endswith(".log") and name != "weston.log")


if __name__ == "__main__":
    sys.exit(main())
