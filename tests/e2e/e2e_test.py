"""The built program in a real X session: what a person at the screen sees.

Usage: e2e_test.py PROGRAM ARTIFACTS_DIR

The screenshots stay in ARTIFACTS_DIR; window-loaded.png is the picture the
README shows.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11session import TestFailure, XSession, end_on_sigterm, run_in_scratch  # noqa: E402

# Without a window manager nothing frames the window, so its outer place and
# size are those of the client area.
FORM_GEOMETRY = (192, 114, 967, 577)
CHART = (9, 8, 856, 529)  # left, top, width, height inside the form
BUTTON_CENTRE = (888 + 25, 160 + 12)
POINT_BLUE = (24, 36, 254)
MARKER_GREEN = (41, 214, 71)
PANEL_MINT = (215, 255, 247)
# Options Qt takes from a command line it is given; the program gives it none.
QT_OPTIONS = ["-geometry", "300x200+10+10", "-qwindowtitle", "Hello", "-style", "windows"]
# A few weeks of closing rates in ten-thousandths, so the axis shows grouped
# thousands as well as a line that goes up and down.
RATES = [10852, 10871, 10839, 10910, 10948, 10925, 10893, 10967, 11012, 10985,
         11040, 11021, 11068, 11103, 11077, 11052, 11119, 11146, 11098, 11131]


def chart_of(image):
    left = FORM_GEOMETRY[0] + CHART[0]
    top = FORM_GEOMETRY[1] + CHART[1]
    return image.region(left, top, CHART[2], CHART[3])


def window_of(image):
    return image.region(*FORM_GEOMETRY)


def write_values(directory, text):
    with open(os.path.join(directory, "output.csv"), "w", encoding="ascii") as out:
        out.write(text)


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def run(program, artifacts, work):
    with XSession(artifacts) as x:
        process = x.start([program], work, "valuechart.log")
        form = x.find_window("^Form1$", process)
        geometry = x.geometry(form)
        check(geometry == FORM_GEOMETRY, f"Form1 at {geometry}, expected {FORM_GEOMETRY}")

        started = x.wait_for_image("started", lambda im: chart_of(im).count(PANEL_MINT) > 0)
        check(chart_of(started).count(POINT_BLUE) == 0, "the chart shows a line before any click")
        icon = x.run("xprop", "-id", str(form), "_NET_WM_ICON")
        check("Icon (" in icon, f"Form1 has no window icon: {icon.strip()}")

        write_values(work, "".join(f"{rate}\n" for rate in RATES))
        x.click(form, *BUTTON_CENTRE)
        loaded = x.wait_for_image("loaded", lambda im: chart_of(im).count(POINT_BLUE) > 100)
        check(chart_of(loaded).count(MARKER_GREEN) > 0, "the loaded line has no green markers")
        window_of(loaded).save_png(os.path.join(artifacts, "window-loaded.png"))

        write_values(work, "10852\n1.0871\n")
        x.click(form, *BUTTON_CENTRE)
        box = x.find_window("^valuechart$", process)
        window_of(x.screenshot("error")).save_png(os.path.join(artifacts, "window-error.png"))
        x.press_key(box, "Return")
        x.wait_until_gone("^valuechart$")
        before = chart_of(loaded).data
        x.wait_for_image("after-error", lambda im: chart_of(im).data == before)

        os.remove(os.path.join(work, "output.csv"))
        x.click(form, *BUTTON_CENTRE)
        x.wait_for_image("emptied", lambda im: chart_of(im).count(POINT_BLUE) == 0)

        x.close(form)
        code = x.wait_for_exit(process)
        check(code == 0, f"valuechart ended with {code}; see valuechart.log")

        check_platform_settings(x, program, work, window_of(started).data)


def check_platform_settings(x, program, work, started):
    """Qt's command-line options change nothing; the environment variables
    that configure the platform keep working."""
    # The pointer left on the button would light it up.
    x.run("xdotool", "mousemove", "0", "0")
    process = x.start([program] + QT_OPTIONS, work, "valuechart-options.log")
    form = x.find_window("^Form1$", process)
    geometry = x.geometry(form)
    check(geometry == FORM_GEOMETRY, f"with {QT_OPTIONS} Form1 is at {geometry}")
    check(not x.windows("^Hello$"), "-qwindowtitle renamed Form1")
    # Another style would draw the button and the panel otherwise.
    x.wait_for_image("options", lambda im: window_of(im).data == started)
    x.close(form)
    check(x.wait_for_exit(process) == 0, "valuechart with options did not end cleanly")

    process = x.start(["env", "QT_SCALE_FACTOR=2", program], work, "valuechart-scaled.log")
    form = x.find_window("^Form1$", process)
    scaled = tuple(2 * value for value in FORM_GEOMETRY)
    geometry = x.geometry(form)
    check(geometry == scaled, f"with QT_SCALE_FACTOR=2 Form1 is at {geometry}, expected {scaled}")
    x.close(form)
    check(x.wait_for_exit(process) == 0, "valuechart with QT_SCALE_FACTOR=2 did not end cleanly")

    process = x.start(["env", "QT_QPA_PLATFORM=no-such-platform", program], work,
                      "valuechart-platform.log")
    code = x.wait_for_exit(process)
    with open(os.path.join(x.artifacts, "valuechart-platform.log"), encoding="utf-8",
              errors="replace") as text:
        said = text.read()
    check(code != 0 and "no-such-platform" in said,
          f"QT_QPA_PLATFORM=no-such-platform was not tried (exit {code}): {said}")


def main():
    end_on_sigterm()
    program, artifacts = sys.argv[1], sys.argv[2]
    return run_in_scratch(run, program, artifacts, "valuechart-e2e-",
                          lambda name: name == "valuechart.log")


if __name__ == "__main__":
    sys.exit(main())
