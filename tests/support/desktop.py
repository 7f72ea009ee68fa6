"""The game under a real window manager on the tests' Xvfb (support.xvfb): used by the desktop
window tests and the exposure benchmark.

    from support.xvfb import Xvfb
    from support.desktop import WindowManager, DesktopGame, Cover

    with Xvfb() as x, WindowManager(x, "openbox") as wm:   # or "metacity" (its compositor on)
        game = DesktopGame(x, "build/quivara", cwd=".")
        game.wait_window()
        game.screenshot()          # the window's 600x600 client area where it really is
        with Cover(x, game.geometry()):        # a window over the game, gone at the end
            ...
        game.minimise(); game.restore(); game.put((700, 100)); game.switch_workspace(1)
        game.wm_close()
        game.icon_sizes()          # the (width, height) of each icon in _NET_WM_ICON

Every wait has a timeout; a wait that times out fails the game (which stops the X server).
"""

import os
import re
import signal
import subprocess
import tempfile
import time

from PIL import Image

from support.game import WINDOW_H, WINDOW_W, Game
from support.processes import HarnessError, allowed, run_quiet, stop


def _x(xvfb, argv, timeout=None):
    status, out, err = run_quiet(argv, env=xvfb.env(), timeout=timeout)
    if status != 0:
        raise HarnessError(f"{' '.join(argv[:3])} failed ({status}): {err.strip()}")
    return out


class WindowManager:
    """openbox (no compositor) or metacity with its xrender compositor, on the given Xvfb.
    Ready once the manager has claimed the screen (_NET_SUPPORTING_WM_CHECK on the root)."""

    KINDS = {
        "openbox": ["openbox", "--sm-disable"],
        # metacity needs a session bus; ending it ends its bus with it.
        "metacity": ["dbus-run-session", "--", "metacity", "--sm-disable",
                     "--compositor=xrender"],
    }

    def __init__(self, xvfb, kind, timeout=None):
        timeout = allowed(timeout)
        self.xvfb = xvfb
        self.kind = kind
        env = xvfb.env()
        env["NO_AT_BRIDGE"] = "1"
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self._log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(self.KINDS[kind], env=env, stdin=subprocess.DEVNULL,
                                     stdout=self._log, stderr=self._log,
                                     start_new_session=True)
        deadline = time.monotonic() + timeout
        while not self.running():
            if self.proc.poll() is not None or time.monotonic() > deadline:
                log = self.log_text()
                self.stop()
                raise HarnessError(f"{kind} did not start: {log[-2000:]}")
            time.sleep(0.05)
        if kind == "metacity":
            # Its compositor starts just after the manager claims the screen.
            time.sleep(0.5)

    def running(self):
        status, out, _ = run_quiet(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                   env=self.xvfb.env())
        return status == 0 and "window id" in out

    def log_text(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")

    def stop(self):
        """Ends the manager: for metacity the manager first, so that its session bus ends."""
        if self.proc.poll() is None and self.kind == "metacity":
            try:
                with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/children") as f:
                    children = f.read().split()
            except OSError:
                children = []
            for pid in children:
                try:
                    os.kill(int(pid), signal.SIGTERM)
                except ProcessLookupError:
                    pass
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                pass
        stop(self.proc)
        if not self._log.closed:
            self._log.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False


class Cover:
    """A plain window (xmessage) over part of the screen, up when the constructor returns and
    gone when the `with` ends (or at remove()). It is asked for the middle of `box` (x, y,
    width, height in screen pixels), `margin` in from every side; the manager places it (and
    its frame) where it likes, read back into .client and .frame. With `above`, the manager
    keeps it above every other window."""

    def __init__(self, xvfb, box, margin=90, above=False, timeout=None):
        timeout = allowed(timeout)
        x, y, w, h = box
        cx, cy, cw, ch = x + margin, y + margin, w - 2 * margin, h - 2 * margin
        title = f"cover {os.getpid()} {time.monotonic_ns()}"
        self.xvfb = xvfb
        self.proc = subprocess.Popen(
            ["xmessage", "-title", title, "-geometry", f"{cw}x{ch}+{cx}+{cy}", "-buttons", "",
             "a window over the game"],
            env=xvfb.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + timeout
        while True:
            status, out, _ = run_quiet(["xdotool", "search", "--onlyvisible", "--name",
                                        f"^{title}$"], env=xvfb.env())
            if status == 0 and out.split():
                self.window = out.split()[0]
                break
            if time.monotonic() > deadline:
                self.remove()
                raise HarnessError(f"the covering window did not show within {timeout:.0f} s")
            time.sleep(0.05)
        if above:
            # Kept above the game, which a click on the game would raise otherwise.
            _x(xvfb, ["wmctrl", "-i", "-r", self.window, "-b", "add,above"])
        info = _x(xvfb, ["xwininfo", "-id", self.window])
        self.client = tuple(int(re.search(key + r":\s+(-?\d+)", info).group(1)) for key in
                            ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                             "Height"))
        extents = _x(xvfb, ["xprop", "-id", self.window, "_NET_FRAME_EXTENTS"])
        left, right, top, bottom = ([int(v) for v in re.findall(r"\d+", extents.split("=")[-1])]
                                    + [0, 0, 0, 0])[:4]
        x, y, w, h = self.client
        self.frame = (x - left, y - top, w + left + right, h + top + bottom)

    def window_box(self, game, frame=False):
        """The covering window (with `frame`, its frame too) in window pixels of `game`:
        (x0, y0, x1, y1)."""
        gx, gy, gw, gh = game.geometry()
        x, y, w, h = self.frame if frame else self.client
        return (min(max(x - gx, 0), gw), min(max(y - gy, 0), gh),
                min(max(x - gx + w, 0), gw), min(max(y - gy + h, 0), gh))

    def remove(self):
        """Ends the covering window; returns the monotonic time just before it was ended."""
        removed = time.monotonic()
        stop(self.proc)
        return removed

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.remove()
        return False


class DesktopGame(Game):
    """A game whose window a manager may place anywhere: screenshots follow the window."""

    def client_origin(self):
        """Where the manager put the client area now; the screenshot is cropped from there."""
        self._need_window()
        x, y, w, h = self.geometry()
        if (w, h) != (WINDOW_W, WINDOW_H):
            self.fail(f"the window is {w}x{h}, not {WINDOW_W}x{WINDOW_H}")
        return x, y

    def _wm(self, argv):
        self._need_window()
        self._x(argv)

    def minimise(self):
        self._wm(["xdotool", "windowminimize", "--sync", self.window])

    def restore(self):
        """De-iconifies, raises and focuses the window (_NET_ACTIVE_WINDOW)."""
        self._wm(["wmctrl", "-i", "-a", self.window])

    def move_to(self, x, y):
        """Asks the manager to move the window's frame (_NET_MOVERESIZE_WINDOW)."""
        self._wm(["wmctrl", "-i", "-r", self.window, "-e", f"0,{x},{y},-1,-1"])

    def drag_by(self, dx, dy):
        """Drags the window by its title bar, as a player does: managers that keep a moved
        window on the screen when a program asks (metacity) let the player's drag take it
        partly off. The title bar must be on the screen."""
        x, y, w, _ = self.geometry()
        _, out, _ = self._x(["xprop", "-id", self.window, "_NET_FRAME_EXTENTS"])
        extents = [int(v) for v in re.findall(r"\d+", out.split("=", 1)[-1])]
        top = extents[2] if len(extents) == 4 else 0
        grip = (x + w // 2, y - top // 2)
        if top < 4 or grip[1] < 0:
            self.fail(f"no title bar to drag on the screen (frame top {top}, window at {x},{y})")
        steps = [f"mousemove {grip[0] + dx * k // 4} {grip[1] + dy * k // 4}" for k in (1, 2, 3, 4)]
        self.xdotool_script([f"mousemove {grip[0]} {grip[1]}", "mousedown 1", "sleep 0.1",
                             *[line + "\nsleep 0.1" for line in steps], "mouseup 1"])

    def settled_place(self, quiet=0.3, timeout=None):
        """The client area's place once it has stayed the same for `quiet` seconds."""
        timeout = allowed(timeout)
        deadline = time.monotonic() + timeout
        place, since = self.geometry()[:2], time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            now = self.geometry()[:2]
            if now != place:
                place, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return place
        self.fail(f"the window did not settle within {timeout:.0f} s")

    def put(self, target):
        """Moves the window's client area to `target` (screen pixels). A manager may take the
        place asked for as its frame's, so a second request makes up for the offset the first
        one showed; where the manager keeps the window on the screen, the title bar is dragged
        the rest of the way."""
        self.move_to(*target)
        place = self.settled_place()
        if place != target:
            self.move_to(2 * target[0] - place[0], 2 * target[1] - place[1])
            place = self.settled_place()
        if place != target:
            self.drag_by(target[0] - place[0], target[1] - place[1])
            place = self.settled_place()
        if place != target:
            self.fail(f"the window could not be moved to {target} (it is at {place})")

    def wait_at(self, test, what, timeout=None):
        """Waits until test((x, y)) holds for the client area's place; returns the place."""
        timeout = allowed(timeout)
        deadline = time.monotonic() + timeout
        while True:
            place = self.geometry()[:2]
            if test(place):
                return place
            if time.monotonic() > deadline:
                self.fail(f"the window did not {what} within {timeout:.0f} s (at {place})")
            time.sleep(0.05)

    def switch_workspace(self, number):
        """Shows workspace `number` (from 0): the game's window stays on its own."""
        self._wm(["wmctrl", "-s", str(number)])

    def map_state(self):
        """'IsViewable', 'IsUnMapped' or 'IsUnviewable', from xwininfo."""
        _, out, _ = self._x(["xwininfo", "-id", self.window])
        return re.search(r"Map State:\s+(\w+)", out).group(1)

    def wm_close(self):
        """The manager's close (_NET_CLOSE_WINDOW), as its close button does."""
        self._wm(["wmctrl", "-i", "-c", self.window])

    def state(self):
        """The window's _NET_WM_STATE atoms, e.g. {'_NET_WM_STATE_HIDDEN'}."""
        _, out, _ = self._x(["xprop", "-id", self.window, "_NET_WM_STATE"])
        return set(re.findall(r"_NET_WM_STATE_\w+", out))

    def icon_sizes(self):
        """(width, height) of each icon the window carries in _NET_WM_ICON, in order."""
        _, out, _ = self._x(["xprop", "-id", self.window, "-notype", "32c", "_NET_WM_ICON"])
        if "=" not in out:
            return []
        values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
        sizes = []
        while len(values) >= 2:
            w, h = values[0], values[1]
            sizes.append((w, h))
            values = values[2 + w * h:]
        return sizes

    def icon_pixels(self, index=0):
        """The index-th icon of _NET_WM_ICON as a PIL RGBA image."""
        _, out, _ = self._x(["xprop", "-id", self.window, "-notype", "32c", "_NET_WM_ICON"])
        values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
        for _ in range(index):
            values = values[2 + values[0] * values[1]:]
        w, h = values[0], values[1]
        argb = values[2:2 + w * h]
        data = bytes(b for v in argb for b in ((v >> 16) & 255, (v >> 8) & 255, v & 255,
                                                (v >> 24) & 255))
        return Image.frombytes("RGBA", (w, h), data)
