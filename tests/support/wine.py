"""Run the Windows build of the game (quivara.exe) under Debian's Wine in the tests' own Xvfb,
with the Linux harness's clicks, screenshots and close requests.

    from support.wine import WinePrefix, WineGame, wine_draw

    with Xvfb() as x, WinePrefix() as wine:        # a new prefix (about 10 s), removed after
        game = WineGame(x, wine, "build/windows/quivara.exe", cwd="."
                        , second=1700000000)        # the calendar second the game reads
        game.wait_window(); game.click(300, 300); game.close(); game.wait_exit(60)
        wine_draw(wine, "build/windows/print_draw.exe", 1700000000)  # Windows' rand's draw

The clock: Wine reads the host's, so Debian's faketime (libfaketime) sets the calendar second
that time() answers, frozen there, while the monotonic clock (timers, Allegro's al_rest) runs
on: every game of one run, and print_draw.exe, draw at that one second. With a file named by
`second_file`, the second is read from it at each call, so a test can change it between games.
"""

import os
import shutil
import subprocess
import tempfile
import time

from support.game import Game
from support.processes import HarnessError, run_quiet

LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"



def _utc(second):
    """libfaketime's absolute (frozen) form of a calendar second, in UTC."""
    return time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(int(second)))


def faketime_env(second=None, second_file=None):
    """The variables that freeze time() at `second` (or at the one written in `second_file`)."""
    if second is None and second_file is None:
        return {}
    # File times stay true: Wine compares them to tell whether its prefix is up to date.
    env = {"LD_PRELOAD": LIBFAKETIME, "TZ": "UTC", "FAKETIME_DONT_FAKE_MONOTONIC": "1",
           "NO_FAKE_STAT": "1"}
    if second_file is not None:
        env["FAKETIME_TIMESTAMP_FILE"] = os.path.abspath(second_file)
        env["FAKETIME_NO_CACHE"] = "1"
    else:
        env["FAKETIME"] = _utc(second)
    return env


def write_second(path, second):
    """Sets the second a game started with `second_file=path` reads from now on."""
    with open(path, "w") as f:
        f.write(_utc(second) + "\n")


class WinePrefix:
    """A new Wine prefix (64-bit) in a temporary folder; stop() ends its wineserver and removes
    it. A context manager."""

    def __init__(self, timeout=180):
        self.path = tempfile.mkdtemp(prefix="quivara-wine-")
        self.base_env = {
            "WINEPREFIX": self.path, "WINEARCH": "win64", "WINEDEBUG": "-all",
            # No offer to fetch Mono or Gecko: the game needs neither.
            "WINEDLLOVERRIDES": "mscoree,mshtml=",
        }
        env = self.env()
        env.pop("DISPLAY", None)
        status, _, err = run_quiet(["wine", "wineboot", "--init"], env=env, timeout=timeout)
        if status != 0:
            self.stop()
            raise HarnessError(f"wineboot failed ({status}): {err[-2000:]}")
        self.wait_idle(timeout)

    def env(self, base=None):
        env = dict(base if base is not None else os.environ)
        env.update(self.base_env)
        return env

    def wait_idle(self, timeout=120):
        """Waits until every program of the prefix has ended (wineserver -w)."""
        run_quiet(["wineserver", "-w"], env=self.env(), timeout=timeout)

    def windows_path(self, unix_path):
        status, out, err = run_quiet(["winepath", "-w", unix_path], env=self.env(), timeout=60)
        if status != 0:
            raise HarnessError(f"winepath failed: {err}")
        return out.strip()

    def unix_path(self, windows_path):
        status, out, err = run_quiet(["winepath", "-u", windows_path], env=self.env(),
                                     timeout=60)
        if status != 0:
            raise HarnessError(f"winepath failed: {err}")
        return out.strip()

    def drive_c(self):
        return os.path.join(self.path, "drive_c")

    def stop(self):
        if self.path and os.path.isdir(self.path):
            subprocess.run(["wineserver", "-k"], env=self.env(), capture_output=True,
                           timeout=60)
            shutil.rmtree(self.path, ignore_errors=True)
        self.path = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False


class WineGame(Game):
    """The game's .exe run by `wine` in the prefix, on the given Xvfb; see the module's doc.
    Everything else is the Linux harness's Game (screenshots, clicks, close requests)."""

    def __init__(self, xvfb, prefix, exe, cwd=None, second=None, second_file=None, env=None,
                 args=(), **kw):
        extra = dict(prefix.base_env)
        extra.update(faketime_env(second, second_file))
        extra.update(env or {})
        super().__init__(xvfb, shutil.which("wine"), cwd=cwd, env=extra,
                         args=[os.path.abspath(exe), *args], **kw)
        self.prefix = prefix

    def wait_window(self, timeout=90):
        # Wine starts its own services first.
        return super().wait_window(timeout)

    def wait_exit(self, timeout=60):
        return super().wait_exit(timeout)


def wine_run(prefix, argv, cwd=None, second=None, env=None, timeout=120):
    """Runs a console program of the prefix to its end: (status, stdout, stderr)."""
    full = prefix.env()
    full.pop("DISPLAY", None)
    full.update(faketime_env(second))
    full.update(env or {})
    return run_quiet(["wine", *argv], env=full, cwd=cwd, timeout=timeout)


def wine_draw(prefix, print_draw_exe, second):
    """The five StateIds Windows' rand draws at that calendar second (print_draw.exe)."""
    status, out, err = wine_run(prefix, [os.path.abspath(print_draw_exe)], second=second)
    if status != 0:
        raise HarnessError(f"print_draw.exe failed ({status}): {err[-2000:]}")
    return [int(v) for v in out.split()]
