"""A private X server with the few tools the window tests drive it with.

Xvfb picks a free display itself (-displayfd), so tests may run side by side.
Every process started here is ended when the session's `with` block is left,
on every path, so that a failing test leaves nothing running.
"""

import ctypes
import ctypes.util
import os
import shutil
import signal
import subprocess
import tempfile
import time
import zlib

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 800
# Upper bound for one wait on the X server or the program; a wait that runs
# out is a failure of the program, never a measure of its speed.
WAIT_SECONDS = 60


class TestFailure(Exception):
    pass


def _die_with_parent():
    # Runs in each child before exec: should this script be killed outright
    # (a CTest timeout), the kernel ends the X server and the program too.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


def end_on_sigterm():
    """Turns SIGTERM into an exception, so that `with` blocks clean up."""
    def handler(number, frame):
        raise SystemExit(128 + number)
    signal.signal(signal.SIGTERM, handler)


def run_in_scratch(run, program, artifacts, prefix, shown_logs):
    """Runs run(program, artifacts, work) with artifacts made afresh and work
    a scratch folder removed afterwards. On a TestFailure (or a tool that
    timed out) prints it and the logs in artifacts whose names shown_logs
    accepts, and returns 1; else 0."""
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        run(program, artifacts, work)
    except (TestFailure, subprocess.TimeoutExpired) as failure:
        print("FAILED:", failure)
        for name in sorted(os.listdir(artifacts)):
            if shown_logs(name):
                with open(os.path.join(artifacts, name), encoding="utf-8",
                          errors="replace") as text:
                    print(f"--- {name}\n" + text.read())
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("screenshots in", artifacts)
    return 0


def require_tools(*names):
    missing = [name for name in names if shutil.which(name) is None]
    if missing:
        raise TestFailure("missing tools: " + ", ".join(missing) + " (run scripts/setup.sh)")


class Image:
    """An RGB screenshot: rows of bytes, three per pixel."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    def pixel(self, x, y):
        offset = (y * self.width + x) * 3
        return tuple(self.data[offset:offset + 3])

    def region(self, left, top, width, height):
        rows = []
        for y in range(top, top + height):
            start = (y * self.width + left) * 3
            rows.append(self.data[start:start + width * 3])
        return Image(width, height, b"".join(rows))

    def count(self, colour):
        wanted = bytes(colour)
        return sum(1 for i in range(0, len(self.data), 3) if self.data[i:i + 3] == wanted)

    def save_png(self, path):
        def chunk(kind, body):
            crc = zlib.crc32(kind + body) & 0xFFFFFFFF
            return len(body).to_bytes(4, "big") + kind + body + crc.to_bytes(4, "big")

        stride = self.width * 3
        raw = b"".join(b"\0" + self.data[y * stride:(y + 1) * stride] for y in range(self.height))
        header = self.width.to_bytes(4, "big") + self.height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def parse_ppm(blob):
    # P6 header: magic, width, height, maxval, each followed by one blank.
    fields = []
    pos = 0
    while len(fields) < 4:
        while blob[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not blob[pos:pos + 1].isspace():
            pos += 1
        fields.append(blob[start:pos])
    pos += 1
    if fields[0] != b"P6" or fields[3] != b"255":
        raise TestFailure("unexpected screenshot format " + repr(fields))
    width, height = int(fields[1]), int(fields[2])
    return Image(width, height, blob[pos:pos + width * height * 3])


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class XSession:
    def __init__(self, artifacts):
        require_tools("Xvfb", "xdotool", "xwininfo", "import")
        self.artifacts = artifacts
        self.display = None
        self._server = None
        self._programs = []
        self._runtime = None

    def __enter__(self):
        # Qt wants a private runtime directory and complains without one.
        self._runtime = tempfile.mkdtemp(prefix="valuechart-xdg-")
        read_end, write_end = os.pipe()
        try:
            self._server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                 f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,), preexec_fn=_die_with_parent, stdout=subprocess.DEVNULL,
                stderr=open(os.path.join(self.artifacts, "xvfb.log"), "wb"))
            os.close(write_end)
            write_end = None
            number = b""
            with os.fdopen(read_end, "rb") as pipe:
                read_end = None
                number = pipe.readline().strip()
            if not number.isdigit():
                raise TestFailure("Xvfb did not report a display; see xvfb.log")
            self.display = ":" + number.decode()
        except BaseException:
            self._stop_server()
            shutil.rmtree(self._runtime, ignore_errors=True)
            raise
        finally:
            for fd in (read_end, write_end):
                if fd is not None:
                    os.close(fd)
        return self

    def __exit__(self, *exc):
        for program in self._programs:
            if program.poll() is None:
                program.kill()
            program.wait()
        self._stop_server()
        shutil.rmtree(self._runtime, ignore_errors=True)
        return False

    def _stop_server(self):
        if self._server is not None and self._server.poll() is None:
            self._server.terminate()
            try:
                self._server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._server.kill()
                self._server.wait()

    def environment(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        # The widget tests' offscreen choice must not leak into a real window.
        env["QT_QPA_PLATFORM"] = "xcb"
        env["XDG_RUNTIME_DIR"] = self._runtime
        return env

    def start(self, command, cwd, log_name, env=None):
        """Starts a program in the session's environment, or in env."""
        log = open(os.path.join(self.artifacts, log_name), "wb")
        program = subprocess.Popen(command, cwd=cwd, env=env or self.environment(),
                                   preexec_fn=_die_with_parent, stdout=log,
                                   stderr=subprocess.STDOUT)
        log.close()
        self._programs.append(program)
        return program

    def run(self, *command):
        result = subprocess.run(list(command), env=self.environment(), capture_output=True,
                                timeout=WAIT_SECONDS)
        if result.returncode != 0:
            raise TestFailure(f"{' '.join(command)} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode()

    def find_window(self, name_pattern, program):
        """Waits until a mapped window whose name matches appears; its id."""
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if program.poll() is not None:
                raise TestFailure(f"program ended with {program.returncode} before {name_pattern}")
            found = self.windows(name_pattern)
            if found:
                return found[0]
            time.sleep(0.1)
        raise TestFailure(f"no window named {name_pattern}")

    def windows(self, name_pattern):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name_pattern],
                                env=self.environment(), capture_output=True, timeout=WAIT_SECONDS)
        return [int(line) for line in result.stdout.decode().split()]

    def wait_until_gone(self, name_pattern):
        deadline = time.monotonic() + WAIT_SECONDS
        while self.windows(name_pattern):
            if time.monotonic() > deadline:
                raise TestFailure(f"window {name_pattern} stayed open")
            time.sleep(0.1)

    def start_window_manager(self):
        """Starts openbox and waits until it manages the screen, as it says
        on the root window; windows made afterwards get its frames."""
        require_tools("openbox", "xprop")
        manager = self.start(["openbox", "--sm-disable"], self.artifacts, "openbox.log")
        deadline = time.monotonic() + WAIT_SECONDS
        while "window id" not in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"):
            if manager.poll() is not None or time.monotonic() > deadline:
                raise TestFailure("openbox did not start; see openbox.log")
            time.sleep(0.1)

    def frame_geometry(self, window):
        """(left, top, width, height) of the window with the frame a window
        manager put round it, as the manager reports the frame; without a
        manager, the window's own."""
        left, top, width, height = self.geometry(window)
        extents = self.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
        _, sep, numbers = extents.partition("=")
        if not sep:
            return (left, top, width, height)
        frame_left, frame_right, frame_top, frame_bottom = (int(n) for n in numbers.split(","))
        return (left - frame_left, top - frame_top, width + frame_left + frame_right,
                height + frame_top + frame_bottom)

    def geometry(self, window):
        """(left, top, width, height) of the window on the screen."""
        info = {}
        for line in self.run("xwininfo", "-id", str(window)).splitlines():
            key, _, value = line.strip().partition(":")
            info[key] = value.strip()
        return (int(info["Absolute upper-left X"]), int(info["Absolute upper-left Y"]),
                int(info["Width"]), int(info["Height"]))

    def click(self, window, x, y):
        self.run("xdotool", "mousemove", "--window", str(window), str(x), str(y))
        self.run("xdotool", "click", "1")

    def press_key(self, window, key):
        # No window manager hands out the focus here, so give it ourselves.
        self.run("xdotool", "windowfocus", "--sync", str(window))
        self.run("xdotool", "key", key)

    def screenshot(self, name):
        result = subprocess.run(["import", "-display", self.display, "-window", "root",
                                 "-depth", "8", "ppm:-"],
                                capture_output=True, timeout=WAIT_SECONDS)
        if result.returncode != 0:
            raise TestFailure("screenshot failed: " + result.stderr.decode(errors="replace"))
        image = parse_ppm(result.stdout)
        image.save_png(os.path.join(self.artifacts, name + ".png"))
        return image

    def wait_for_image(self, name, accept):
        """Screenshots until accept(image) holds, as painting follows a click
        only once the program's event loop has run; the last image."""
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            image = self.screenshot(name)
            if accept(image):
                return image
            if time.monotonic() > deadline:
                raise TestFailure(f"screen never showed what {name} expects; see {name}.png")
            time.sleep(0.2)

    def close(self, window):
        """Asks the window to close as a window manager would, so the program
        ends through its own shut-down path."""
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(_XEvent)]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        connection = x11.XOpenDisplay(self.display.encode())
        if not connection:
            raise TestFailure("cannot open " + self.display)
        try:
            event = _XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
            event.xclient.data[1] = 0  # CurrentTime
            x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
            x11.XFlush(connection)
        finally:
            x11.XCloseDisplay(connection)

    @staticmethod
    def wait_for_exit(program):
        try:
            return program.wait(timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            program.send_signal(signal.SIGKILL)
            program.wait()
            raise TestFailure("program did not end after its window was closed")
