"""A private Wayland desktop: weston on its headless backend with Xwayland,
standing in for a Wayland session that runs X programs as well.

Weston makes its Wayland socket in a runtime directory of the session's own
and picks a free X display number itself, so sessions may run side by side.
The X tools of XSession drive the Xwayland display; screenshots come from the
compositor, the only place that sees the desktop's frames and Wayland windows.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import tempfile
import time

from x11session import (SCREEN_HEIGHT, SCREEN_WIDTH, WAIT_SECONDS, TestFailure, XSession,
                        _die_with_parent, parse_ppm, require_tools)

WAYLAND_SOCKET = "valuechart-wayland"
TOOLS = ("weston", "Xwayland", "weston-screenshooter", "weston-debug", "xdotool", "xwininfo",
         "xprop", "convert")
# One window in weston's scene graph: its role, owner, title and place.
_VIEW = re.compile(r"View \d+ \(role ([^,]+), PID (\d+), [^\n]*?top-level window '([^'\n]*)'"
                   r"[^\n]*\n\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)")


def _x11_socket_directory():
    # Weston binds the X socket there but, unlike an X server, does not make
    # the directory; on a machine that never ran X it does not exist yet.
    path = "/tmp/.X11-unix"
    if not os.path.isdir(path):
        try:
            os.mkdir(path, 0o1777)
            os.chmod(path, 0o1777)
        except FileExistsError:
            pass


class WestonSession(XSession):
    def __init__(self, artifacts):
        # Not XSession's: that one needs Xvfb, which plays no part here.
        require_tools(*TOOLS)
        self.artifacts = artifacts
        self.display = None
        self._server = None
        self._programs = []
        self._runtime = None
        self._log = os.path.join(artifacts, "weston.log")

    def __enter__(self):
        self._runtime = tempfile.mkdtemp(prefix="valuechart-xdg-")
        os.mkdir(os.path.join(self._runtime, "shots"))
        _x11_socket_directory()
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["XDG_RUNTIME_DIR"] = self._runtime
        try:
            # --debug lets weston-screenshooter and weston-debug in (pictures
            # and the scene graph); --idle-time=0 keeps the screen from
            # locking on a slow run; the window manager's own log shows how
            # weston placed each X window.
            self._server = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--use-pixman",
                 f"--width={SCREEN_WIDTH}", f"--height={SCREEN_HEIGHT}",
                 "--socket=" + WAYLAND_SOCKET, "--xwayland", "--no-config", "--idle-time=0",
                 "--debug", "--logger-scopes=log,xwm-wm-x11", "--log=" + self._log],
                env=env, preexec_fn=_die_with_parent, stdout=subprocess.DEVNULL,
                stderr=open(os.path.join(self.artifacts, "weston.stderr"), "wb"))
            self.display = self._wait_for_xwayland()
            self._wait_for_window_manager()
        except BaseException:
            self._stop_server()
            shutil.rmtree(self._runtime, ignore_errors=True)
            raise
        return self

    def _wait_for_xwayland(self):
        socket = os.path.join(self._runtime, WAYLAND_SOCKET)
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            if self._server.poll() is not None:
                raise TestFailure(f"weston ended with {self._server.returncode}; see weston.log")
            if os.path.exists(socket) and os.path.exists(self._log):
                with open(self._log, encoding="utf-8", errors="replace") as log:
                    found = re.search(r"xserver listening on display (:\d+)", log.read())
                if found:
                    return found.group(1)
            time.sleep(0.1)
        raise TestFailure("weston did not offer an X display; see weston.log")

    def _wait_for_window_manager(self):
        # The first X client starts Xwayland; weston's X window manager
        # announces itself on the root window once it manages windows. A
        # window mapped before that would get no frame.
        deadline = time.monotonic() + WAIT_SECONDS
        while time.monotonic() < deadline:
            result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                    env=self.environment(), capture_output=True,
                                    timeout=WAIT_SECONDS)
            if b"window id" in result.stdout:
                return
            time.sleep(0.1)
        raise TestFailure("weston's X window manager did not start; see weston.log")

    def environment(self):
        """What a program finds on a Wayland desktop with Xwayland: both
        displays and no platform chosen."""
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env["DISPLAY"] = self.display
        env["WAYLAND_DISPLAY"] = WAYLAND_SOCKET
        env["XDG_RUNTIME_DIR"] = self._runtime
        env["XDG_SESSION_TYPE"] = "wayland"
        return env

    def screenshot(self, name):
        """The whole compositor output, frames and Wayland windows included."""
        shots = os.path.join(self._runtime, "shots")
        for old in os.listdir(shots):
            os.remove(os.path.join(shots, old))
        result = subprocess.run(["weston-screenshooter"], cwd=shots, env=self.environment(),
                                capture_output=True, timeout=WAIT_SECONDS)
        files = os.listdir(shots)
        if result.returncode != 0 or len(files) != 1:
            raise TestFailure("screenshot failed: " + result.stderr.decode(errors="replace"))
        converted = subprocess.run(["convert", os.path.join(shots, files[0]), "-depth", "8",
                                    "ppm:-"], capture_output=True, timeout=WAIT_SECONDS)
        if converted.returncode != 0:
            raise TestFailure("screenshot unreadable: " + converted.stderr.decode(errors="replace"))
        image = parse_ppm(converted.stdout)
        image.save_png(os.path.join(self.artifacts, name + ".png"))
        return image

    def click(self, window, x, y):
        # Xwayland without a real pointer (the headless backend has none)
        # crashes on XWarpPointer, which xdotool moves the pointer with; a
        # motion through XTEST, as input from a device would come, works.
        left, top = self.geometry(window)[:2]
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xtest = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.c_int, ctypes.c_ulong]
        connection = x11.XOpenDisplay(self.display.encode())
        if not connection:
            raise TestFailure("cannot open " + self.display)
        try:
            xtest.XTestFakeMotionEvent(connection, -1, left + x, top + y, 0)
            x11.XSync(connection, 0)
        finally:
            x11.XCloseDisplay(connection)
        self.run("xdotool", "click", "1")

    def views(self):
        """The top-level windows weston shows, as (role, pid, title, (left,
        top, width, height)); role is xdg_toplevel for a Wayland client."""
        result = subprocess.run(["weston-debug", "scene-graph"], env=self.environment(),
                                capture_output=True, timeout=WAIT_SECONDS)
        if result.returncode != 0:
            raise TestFailure("weston-debug failed: " + result.stderr.decode(errors="replace"))
        found = []
        for match in _VIEW.finditer(result.stdout.decode(errors="replace")):
            left, top, right, bottom = (int(value) for value in match.groups()[3:])
            found.append((match.group(1), int(match.group(2)), match.group(3),
                          (left, top, right - left, bottom - top)))
        return found

    def property(self, window, name):
        """What xprop says of one property of a window, name included."""
        return self.run("xprop", "-id", str(window), name).strip()
