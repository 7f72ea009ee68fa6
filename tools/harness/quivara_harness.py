"""Drive the real Quivara game in a private X server: used by the window tests, the benchmark
and the install test. Plain functions and two classes; every wait has a timeout, and a wait
that times out kills the game and the X server before it raises HarnessError. A wait for what
must happen (a window, a screen, an exit, a helper's end) allows at least MUST_HAPPEN seconds
whatever timeout it is given, and returns as soon as it sees it: a busy machine is slow, not
wrong.

    from quivara_harness import Xvfb, Game, Pictures, HarnessError

    with Xvfb() as x:                              # a private Xvfb on a free display number
        game = Game(x, "build/quivara", cwd=".",   # started at once, stdout/stderr to files
                    env={"QUIVARA_TEST_TIME": "1000"},
                    preload=["build/tools/time_shim.so"])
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

Xvfb(width=1024, height=768)   .display (":N"), .env() (a copy of os.environ with DISPLAY),
                               .stop(); a context manager. Takes a free display number:
                               QUIVARA_TEST_DISPLAYS=N-M keeps it within N..M (to run beside
                               other X servers), else Xvfb picks any.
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
run_quiet(argv, env, cwd, timeout) -> (status, stdout, stderr) for programs without a window.
Pictures(root)  the game's pictures and font under root/img, composited as the game draws them
    (premultiplied alpha over the canvas), with match helpers: see the class.

STATE_CODES, STATE_NAMES, GAME_FILES (the 61 files in load order), NAMED ({constant: path}):
    the model's own lists, read by tools/game_files.py.

Environment read as defaults: QUIVARA_BINARY, QUIVARA_CLOSE_WINDOW, QUIVARA_PRINT_DRAW,
QUIVARA_TIME_SHIM (the paths CTest passes in).
"""

import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time
from io import BytesIO

import numpy as np
from PIL import Image, ImageDraw, ImageFont

# The states and files as the model lists them (src/model/states.def, game_files.def).
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from game_files import (FILES as GAME_FILES, NAMED, STATE_CODES, STATE_NAMES,  # noqa: E402,F401
                        STATES)

TITLE = "Quivara - ED (Lista)"
WINDOW_X, WINDOW_Y, WINDOW_W, WINDOW_H = 175, 0, 600, 600


# The least any wait for something that must happen allows, in seconds. On a shared machine
# with every core busy a screen can take tens of seconds to come; a correct game must never fail
# for it, and a wait ends as soon as it sees what it waits for.
MUST_HAPPEN = 60.0


def allowed(timeout=None):
    """The seconds a wait allows: the timeout asked for, but never less than MUST_HAPPEN."""
    return MUST_HAPPEN if timeout is None else max(float(timeout), MUST_HAPPEN)


class HarnessError(AssertionError):
    """A wait that timed out or a helper that failed; the game and X server are already gone."""


def run_quiet(argv, env=None, cwd=None, timeout=None):
    """Runs a program to its end; returns (status, stdout, stderr) as text."""
    timeout = allowed(timeout)
    try:
        done = subprocess.run(argv, env=env, cwd=cwd, capture_output=True, text=True,
                              timeout=timeout, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired as e:
        raise HarnessError(f"{argv[0]} did not end within {timeout:.0f} s") from e
    return done.returncode, done.stdout, done.stderr


def sanitizer_runtime(binary):
    """The path of the ASan runtime the binary links, or None."""
    status, out, _ = run_quiet(["ldd", binary])
    if status != 0:
        return None
    m = re.search(r"libasan\.so\S*\s+=>\s+(\S+)", out)
    return m.group(1) if m else None


def test_displays():
    """The X display numbers the tests may take, from QUIVARA_TEST_DISPLAYS ("N-M", both
    included, or one number "N"); None when it is unset: then Xvfb picks any free number."""
    wanted = os.environ.get("QUIVARA_TEST_DISPLAYS", "").strip()
    if not wanted:
        return None
    m = re.fullmatch(r"(\d+)(?:\s*-\s*(\d+))?", wanted)
    if not m or int(m.group(2) or m.group(1)) < int(m.group(1)):
        raise HarnessError(f"QUIVARA_TEST_DISPLAYS={wanted!r}: give a range N-M or a number N")
    return range(int(m.group(1)), int(m.group(2) or m.group(1)) + 1)


def display_in_use(number):
    """True when an X server holds that display number on this machine: its lock file, or a
    socket that answers. A server that was killed, or Xvfb even when it ends in order, leaves
    its socket file behind; Xvfb takes such a number again, and so may the tests."""
    if os.path.exists(f"/tmp/.X{number}-lock"):
        return True
    path = f"/tmp/.X11-unix/X{number}"
    if not os.path.exists(path):
        return False
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
        try:
            probe.connect(path)
        except OSError:
            return False
    return True


class Xvfb:
    """A private X server, 1024x768x24, no TCP: on a free display number, the first free one
    of QUIVARA_TEST_DISPLAYS when that is set (see test_displays), else any (-displayfd)."""

    def __init__(self, width=1024, height=768, timeout=None):
        timeout = allowed(timeout)
        self.games = []
        self.proc = None
        self._log = tempfile.TemporaryFile()
        numbers = test_displays()
        self.display = None
        if numbers is None:
            self.display = self._start(None, width, height, timeout)
        else:
            for number in numbers:
                if not display_in_use(number):
                    # Another server may take the number first: then try the next.
                    self.display = self._start(number, width, height, timeout)
                    if self.display:
                        break
        if self.display is None:
            self.stop()
            where = ("" if numbers is None else
                     f" on a free display of QUIVARA_TEST_DISPLAYS={numbers.start}-"
                     f"{numbers.stop - 1}")
            raise HarnessError("Xvfb did not start" + where)

    def _start(self, number, width, height, timeout):
        """Starts Xvfb (on :number, or any free one); returns ":N" once it serves, or None
        when it ended first (the number was taken)."""
        read_end, write_end = os.pipe()
        argv = ["Xvfb"] + ([f":{number}"] if number is not None else []) + [
            "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
            "-nolisten", "tcp", "-noreset"]
        self.proc = subprocess.Popen(argv, pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                                     stdout=self._log, stderr=self._log,
                                     start_new_session=True)
        os.close(write_end)
        told = b""
        deadline = time.monotonic() + timeout
        os.set_blocking(read_end, False)
        try:
            while not told.endswith(b"\n"):
                try:
                    chunk = os.read(read_end, 64)
                except BlockingIOError:
                    chunk = None
                if chunk == b"":
                    break
                if chunk:
                    told += chunk
                    continue
                if self.proc.poll() is not None:
                    break
                if time.monotonic() > deadline:
                    self.stop()
                    raise HarnessError("Xvfb did not start")
                time.sleep(0.01)
        finally:
            os.close(read_end)
        if not told.strip() or self.proc.poll() is not None:
            self._end_server()
            return None
        return ":" + told.decode().strip()

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("XAUTHORITY", None)
        return env

    def stop(self):
        """Kills every game started on this server, then the server; safe to call twice."""
        for game in list(getattr(self, "games", [])):
            game.kill()
            game.release()
        self._end_server()
        if not self._log.closed:
            self._log.close()

    def _end_server(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False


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


# The normal and the red picture of each state, in StateId order.
STATE_PICTURES = {"state": [s[2] for s in STATES], "red": [s[3] for s in STATES]}

RED = (215, 0, 0)
GREEN = (0, 153, 0)
GOLD = (255, 204, 51)
WHITE = (255, 255, 255)
NAME_RED = (102, 0, 0)


class Pictures:
    """The game's pictures (root/img) and the frames the game should show, built the way the
    game draws: each picture at its place over the canvas, premultiplied alpha blending.

    layer(name) -> (rgb float array 600x600x3, alpha 600x600 in 0..1) placed in the window:
        names: "loading", "start", "topbar", "scroll", "map", "info", "win", "lose",
               ("state", id), ("red", id)
    frame(background_rgb, layers) -> expected uint8 frame (text not drawn)
    opaque(name) -> bool mask of pixels the picture covers fully
    text_box(text, x, y, size) -> (x0, y0, x1, y1) the box the game's text may touch
    match(shot, expected, mask=None, tol=12) -> fraction of mask pixels within tol
    read_number(shot, background, x, y) -> the digits the game wrote at (x, y) in the small
        font, read by comparing the ink with the font's own digits
    """

    # name: (the game's constant for the file, where the game draws it)
    PLACES = {"loading": ("kLoadingPicturePath", 0, 0), "start": ("kStartPicturePath", 0, 20),
              "topbar": ("kTopBarPicturePath", 0, 0), "scroll": ("kScrollPicturePath", 0, 0),
              "map": ("kMapPicturePath", 0, 0), "info": ("kInfoBarPicturePath", 0, 0),
              "win": ("kWinPicturePath", 0, 0), "lose": ("kLosePicturePath", 0, 0)}

    def __init__(self, root="."):
        self.root = root
        self._cache = {}
        self._frames = {}
        self._glyphs = {}
        self.font_path = os.path.join(root, NAMED["kFontPath"])
        self._fonts = {}

    def path(self, name):
        if isinstance(name, tuple):
            kind, state = name
            return os.path.join(self.root, STATE_PICTURES[kind][state - 1])
        return os.path.join(self.root, NAMED[self.PLACES[name][0]])

    def layer(self, name):
        if name not in self._cache:
            x, y = (0, 0) if isinstance(name, tuple) else self.PLACES[name][1:]
            picture = Image.open(self.path(name)).convert("RGBA")
            rgba = np.zeros((WINDOW_H, WINDOW_W, 4), np.float32)
            w = min(picture.width, WINDOW_W - x)
            h = min(picture.height, WINDOW_H - y)
            rgba[y:y + h, x:x + w] = np.asarray(picture, np.float32)[:h, :w]
            self._cache[name] = (rgba[..., :3], rgba[..., 3] / 255.0)
        return self._cache[name]

    def opaque(self, name, level=0.99):
        return self.layer(name)[1] >= level

    def covered(self, name, level=0.02):
        return self.layer(name)[1] > level

    def frame(self, background, layers):
        """The expected frame: the background colour, then each layer in order. Kept for
        reuse; do not write into it."""
        key = (tuple(background), tuple(layers))
        if key not in self._frames:
            self._frames[key] = self._compose(background, layers)
            self._frames[key].setflags(write=False)
        return self._frames[key]

    def _compose(self, background, layers):
        canvas = np.empty((WINDOW_H, WINDOW_W, 3), np.float32)
        canvas[:] = background
        for name in layers:
            rgb, alpha = self.layer(name)
            a = alpha[..., None]
            canvas = rgb * a + canvas * (1.0 - a)
        return np.clip(np.rint(canvas), 0, 255).astype(np.uint8)

    def font(self, size):
        if size not in self._fonts:
            self._fonts[size] = ImageFont.truetype(self.font_path, size)
        return self._fonts[size]

    def text_box(self, text, x, y, size, margin=6):
        x0, y0, x1, y1 = self.font(size).getbbox(text)
        return (max(0, x + x0 - margin), max(0, y + min(0, y0) - margin),
                min(WINDOW_W, x + x1 + margin), min(WINDOW_H, y + y1 + margin + size // 3))

    @staticmethod
    def box_mask(boxes):
        mask = np.zeros((WINDOW_H, WINDOW_W), bool)
        for x0, y0, x1, y1 in boxes:
            mask[y0:y1, x0:x1] = True
        return mask

    @staticmethod
    def match(shot, expected, mask=None, tol=12):
        a = np.asarray(shot, np.int16)
        b = np.asarray(expected, np.int16)
        ok = np.abs(a - b).max(axis=2) <= tol
        if mask is None:
            return float(ok.mean())
        if not mask.any():
            return 1.0
        return float(ok[mask].mean())

    def _glyph_mask(self, text, size):
        if (text, size) not in self._glyphs:
            self._glyphs[text, size] = self._render_glyphs(text, size)
        return self._glyphs[text, size]

    def _render_glyphs(self, text, size):
        font = self.font(size)
        x0, y0, x1, y1 = font.getbbox(text)
        image = Image.new("L", (x1 + 4, y1 + 4), 0)
        ImageDraw.Draw(image).text((0, 0), text, font=font, fill=255)
        ink = np.asarray(image) > 110
        return self._trim(ink)

    @staticmethod
    def _trim(ink):
        rows = np.where(ink.any(axis=1))[0]
        cols = np.where(ink.any(axis=0))[0]
        if rows.size == 0:
            return ink[:0, :0]
        return ink[rows[0]:rows[-1] + 1, cols[0]:cols[-1] + 1]

    @staticmethod
    def _likeness(a, b):
        if a.size == 0 or b.size == 0:
            return 0.0
        h, w = max(a.shape[0], b.shape[0]), max(a.shape[1], b.shape[1])
        pa = np.zeros((h, w), bool)
        pb = np.zeros((h, w), bool)
        pa[:a.shape[0], :a.shape[1]] = a
        pb[:b.shape[0], :b.shape[1]] = b
        return (pa & pb).sum() / max(1, (pa | pb).sum())

    def ink(self, shot, background, box, level=90, ignore=None):
        x0, y0, x1, y1 = box
        a = np.asarray(shot, np.int16)[y0:y1, x0:x1]
        b = np.asarray(background, np.int16)[y0:y1, x0:x1]
        ink = np.abs(a - b).max(axis=2) > level
        if ignore is not None:
            ink &= ~ignore[y0:y1, x0:x1]
        return self._trim(ink)

    def read_number(self, shot, background, x, y, size=26, candidates=range(10), ignore=None):
        """The count written at (x, y): the candidate whose rendering in the game's font is
        most like the ink found there (the ink is where the shot differs from background by
        more than 90 in a channel; pixels in the `ignore` mask never count as ink).
        Returns (value, likeness in 0..1)."""
        width = self.font(size).getbbox("00")[2]
        box = (max(0, x - 4), max(0, y - 4), min(WINDOW_W, x + width + 4),
               min(WINDOW_H, y + size + 8))
        ink = self.ink(shot, background, box, ignore=ignore)
        best, best_score = None, -1.0
        for value in candidates:
            score = self._likeness(ink, self._glyph_mask(str(value), size))
            if score > best_score:
                best, best_score = value, score
        return best, best_score

