"""One run of the real game in a private X server: clicks, screenshots, close requests, and
waits that fail the game (which stops the X server) before they raise HarnessError.

    from support.xvfb import Xvfb
    from support.game import Game

    with Xvfb() as x:
        game = Game(x, "build/quivara", cwd=".",   # started at once, stdout/stderr to files
                    env={"QUIVARA_TEST_TIME": "1000"},
                    preload=["build/tests/shims/time_shim.so"])
        game.wait_window()                         # polls the title, returns the window id
        shot = game.screenshot("build/screens/start.png")   # PIL RGB image, 600x600
        game.click(300, 300)                       # window coordinates, xdotool button 1
        game.click(300, 300, button=3)             # xdotool 3 = Allegro's button 2
        game.move(10, 10); game.double_click(50, 50)
        game.wait_screen(lambda im: ..., "the map")  # polls screenshots
        game.rss_kib()                             # resident size from /proc
        game.close()                               # WM_DELETE_WINDOW via close_window
        status = game.wait_exit()                  # the exit status
        game.stderr_text()

Game(xvfb, binary, cwd, env=None, preload=(), args=(), title=TITLE, close_tool=None)
    env       extra variables on top of the X server's environment (a value None removes one)
    preload   libraries for LD_PRELOAD; when the binary links the AddressSanitizer runtime, that
              runtime is put first, as ASan requires
    stopped   start it stopped before it runs a line: step(seconds) lets it run a little, so that
              a short-lived frame (the loading picture) can be caught
    close_tool the close_window binary (default: $QUIVARA_CLOSE_WINDOW)
    Methods: wait_window, geometry, screenshot, click, move, double_click, xdotool_script (many
    xdotool commands in one run), wait_screen, wait_stable,
    freeze/thaw/step/wait_stopped, alive, close, wait_exit, kill, rss_kib, stderr_text.
print_draw(binary, second, preload), click_points(binary): the model's own draw and click
    points, from the print_draw test program.

Environment read as defaults: QUIVARA_BINARY, QUIVARA_CLOSE_WINDOW (the paths CTest passes in).
"""

import os
import re
import signal
import subprocess
import tempfile
import time
from io import BytesIO

import numpy as np
from PIL import Image

from support.processes import HarnessError, allowed, run_quiet, sanitizer_runtime

__all__ = ["TITLE", "WINDOW_X", "WINDOW_Y", "WINDOW_W", "WINDOW_H", "Game", "click_points",
           "print_draw"]

TITLE = "Quivara - ED (Lista)"
WINDOW_X, WINDOW_Y, WINDOW_W, WINDOW_H = 175, 0, 600, 600


class Game:
    """One run of a game binary in an Xvfb; see the module's doc."""

    def __init__(self, xvfb, binary=None, cwd=None, env=None, preload=(), args=(), title=TITLE,
                 close_tool=None, stopped=False):
        self.xvfb = xvfb
        self.binary = os.path.abspath(binary or os.environ["QUIVARA_BINARY"])
        self.title = title
        self.close_tool = close_tool or os.environ.get("QUIVARA_CLOSE_WINDOW", "close_window")
        self.window = None
        self.status = None
        full_env = xvfb.env()
        for key, value in (env or {}).items():
            if value is None:
                full_env.pop(key, None)
            else:
                full_env[key] = value
        libs = [os.path.abspath(p) for p in preload]
        if libs:
            runtime = sanitizer_runtime(self.binary)
            if runtime:
                libs.insert(0, runtime)
            full_env["LD_PRELOAD"] = ":".join(libs)
        self.env = full_env
        self._kept = {}
        self._out = tempfile.TemporaryFile()
        self._err = tempfile.TemporaryFile()
        argv = [self.binary, *args]
        if stopped:
            # The shell stops itself before it becomes the game: step() then lets it run.
            argv = ["/bin/sh", "-c", 'kill -STOP $$; exec "$0" "$@"', *argv]
        self.proc = subprocess.Popen(argv, cwd=cwd, env=full_env,
                                     stdin=subprocess.DEVNULL, stdout=self._out,
                                     stderr=self._err)
        xvfb.games.append(self)

    # -- failure and the end
    def fail(self, message):
        """Kills the game and the X server, then raises HarnessError(message + stderr)."""
        err = self.stderr_text()
        self.xvfb.stop()
        raise HarnessError(message + (f"\n--- game stderr:\n{err[-4000:]}" if err else ""))

    def alive(self):
        return self.proc.poll() is None

    def kill(self):
        if self.proc.poll() is None:
            try:
                self.proc.send_signal(signal.SIGCONT)
            except ProcessLookupError:
                pass
            self.proc.kill()
            self.proc.wait(allowed())

    def wait_exit(self, timeout=None):
        """Waits for the game to end; returns its exit status (negative: killed by signal)."""
        timeout = allowed(timeout)
        try:
            self.status = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.fail(f"the game did not end within {timeout:.0f} s")
        return self.status

    def _read(self, stream):
        if stream not in self._kept:
            f = self._out if stream == "out" else self._err
            f.seek(0)
            return f.read().decode(errors="replace")
        return self._kept[stream]

    def stderr_text(self):
        return self._read("err")

    def stdout_text(self):
        return self._read("out")

    def release(self):
        """Keeps what the game wrote and closes its output files (the server's stop does it)."""
        if not self._kept:
            self._kept = {"out": self._read("out"), "err": self._read("err")}
            self._out.close()
            self._err.close()

    def freeze(self):
        self.proc.send_signal(signal.SIGSTOP)

    def thaw(self):
        self.proc.send_signal(signal.SIGCONT)

    def step(self, seconds):
        """Lets a stopped game run for about `seconds`, then stops it again."""
        self.thaw()
        time.sleep(seconds)
        self.freeze()

    def wait_stopped(self, timeout=None):
        """Waits until the game's process is stopped (state T in /proc)."""
        timeout = allowed(timeout)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(f"/proc/{self.proc.pid}/stat") as f:
                if f.read().rsplit(")", 1)[1].split()[0] in ("T", "t"):
                    return
            time.sleep(0.005)
        self.fail(f"the game did not stop within {timeout:.0f} s")

    def rss_kib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        self.fail("no VmRSS in /proc")

    # -- X
    def _x(self, argv, timeout=None, check=True):
        status, out, err = run_quiet(argv, env=self.xvfb.env(), timeout=timeout)
        if check and status != 0:
            self.fail(f"{' '.join(argv[:3])} failed ({status}): {err.strip()}")
        return status, out, err

    def find_window(self):
        """The id of the window titled exactly self.title, or None."""
        pattern = "^" + re.escape(self.title) + "$"
        status, out, _ = self._x(["xdotool", "search", "--name", pattern], check=False)
        ids = out.split()
        return ids[0] if status == 0 and ids else None

    def wait_window(self, timeout=None):
        timeout = allowed(timeout)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.alive():
                self.fail(f"the game ended with status {self.proc.returncode} before its "
                          "window showed")
            self.window = self.find_window()
            if self.window:
                return self.window
            time.sleep(0.02)
        self.fail(f"no window titled {self.title!r} within {timeout:.0f} s")

    def geometry(self):
        """(x, y, width, height) of the window, from xwininfo."""
        _, out, _ = self._x(["xwininfo", "-id", self.window])
        value = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            value[key] = int(re.search(re.escape(key) + r":\s+(-?\d+)", out).group(1))
        return (value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"],
                value["Height"])

    def client_origin(self):
        """Where the window's client area lies on the screen: the game asks for (175, 0)."""
        return WINDOW_X, WINDOW_Y

    def screenshot(self, path=None):
        """The window area (600x600 from client_origin()) of the root window, as a PIL RGB
        image."""
        x, y = self.client_origin()
        try:
            done = subprocess.run(["import", "-window", "root", "-crop",
                                   f"{WINDOW_W}x{WINDOW_H}+{x}+{y}", "-depth", "8", "ppm:-"],
                                  env=self.xvfb.env(),
                                  capture_output=True, timeout=allowed(),
                                  stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            self.fail(f"import did not end within {allowed():.0f} s")
        if done.returncode != 0:
            self.fail("import failed: " + done.stderr.decode(errors="replace"))
        image = Image.open(BytesIO(done.stdout)).convert("RGB")
        if image.size != (WINDOW_W, WINDOW_H):
            self.fail(f"the screenshot is {image.size}, not the window's area")
        if path:
            os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
            image.save(path)
        return image

    def _need_window(self):
        if self.window is None:
            self.wait_window()

    def click(self, x, y, button=1):
        """Moves the pointer to window point (x, y) and presses and releases an xdotool button."""
        self._need_window()
        self._x(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click",
                 str(button)])

    def move(self, x, y):
        self._need_window()
        self._x(["xdotool", "mousemove", "--window", self.window, str(x), str(y)])

    def double_click(self, x, y, button=1, delay_ms=40):
        self._need_window()
        self._x(["xdotool", "mousemove", "--window", self.window, str(x), str(y), "click",
                 "--repeat", "2", "--delay", str(delay_ms), str(button)])

    def xdotool_script(self, lines, timeout=120):
        """Runs many xdotool commands in one process; '%W' in a line stands for the window."""
        timeout = allowed(timeout)
        self._need_window()
        script = "\n".join(line.replace("%W", self.window) for line in lines) + "\n"
        try:
            done = subprocess.run(["xdotool", "-"], input=script.encode(), env=self.xvfb.env(),
                                  capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail(f"xdotool script did not end within {timeout:.0f} s")
        if done.returncode != 0:
            self.fail("xdotool script failed: " + done.stderr.decode(errors="replace"))

    def close(self):
        """Sends the window a close request (WM_DELETE_WINDOW) through close_window."""
        self._x([self.close_tool, self.title])

    def wait_screen(self, predicate, what, timeout=None, interval=0.05, save_failure=None):
        """Polls screenshots until predicate(image) is true; returns that image."""
        timeout = allowed(timeout)
        deadline = time.monotonic() + timeout
        shot = None
        while True:
            if not self.alive():
                self.fail(f"the game ended with status {self.proc.returncode} while waiting "
                          f"for {what}")
            shot = self.screenshot()
            if predicate(shot):
                return shot
            if time.monotonic() > deadline:
                break
            time.sleep(interval)
        path = save_failure or os.path.join(tempfile.gettempdir(), "quivara-wait-failure.png")
        shot.save(path)
        self.fail(f"{what} did not show within {timeout:.0f} s (last screenshot: {path})")

    def wait_stable(self, quiet=0.3, timeout=None):
        """Waits until the window shows the same pixels for `quiet` seconds; returns them."""
        timeout = allowed(timeout)
        deadline = time.monotonic() + timeout
        last = self.screenshot()
        since = time.monotonic()
        while time.monotonic() < deadline:
            time.sleep(0.05)
            shot = self.screenshot()
            if np.array_equal(np.asarray(shot), np.asarray(last)):
                if time.monotonic() - since >= quiet:
                    return shot
            else:
                last, since = shot, time.monotonic()
        self.fail(f"the window did not settle within {timeout:.0f} s")


def print_draw(binary, second, preload, timeout=None):
    """The five StateIds the model draws at the given calendar second (print_draw under the
    time shim)."""
    env = dict(os.environ)
    libs = [os.path.abspath(preload)]
    runtime = sanitizer_runtime(binary)
    if runtime:
        libs.insert(0, runtime)
    env["LD_PRELOAD"] = ":".join(libs)
    env["QUIVARA_TEST_TIME"] = str(second)
    env.pop("QUIVARA_TEST_TIME_FILE", None)
    status, out, err = run_quiet([binary], env=env, timeout=timeout)
    if status != 0:
        raise HarnessError(f"print_draw failed ({status}): {err}")
    return [int(v) for v in out.split()]


def click_points(binary, timeout=None):
    """{StateId: (x, y)} well inside each click area, and 0: a point outside every area."""
    status, out, err = run_quiet([binary, "--points"], timeout=timeout)
    if status != 0:
        raise HarnessError(f"print_draw --points failed ({status}): {err}")
    points = {}
    for line in out.splitlines():
        sid, x, y = (int(v) for v in line.split())
        points[sid] = (x, y)
    return points
