"""The game's peak resident memory, as the kernel counts it for the game alone: the game started
through a small go-between (MEASURED), its peak read once it has ended, and the peak of a normal
start-up to hold others against."""

import os
import sys
import tempfile
import time

from support.game import Game
from support.paths import BINARY, ROOT
from support.processes import sanitizer_runtime
from support.sanitizer import sanitized
from support.screens import P, start_expected, start_mask
from support.xvfb import Xvfb

__all__ = ["measured_game", "normal_peak_kb", "run_game_peak", "run_game_timed",
           "wait_with_peak"]

# What starts a game whose peak resident memory and CPU time are measured. A child's peak
# starts at its parent's (the kernel carries the high-water mark over fork and exec), and a
# test's own outgrows the game's once it has compared a few screenshots: so a Python of a few
# MB goes between, forks the game, and writes the game's peak and CPU seconds as wait4 gives
# them to the file named.
MEASURED = r"""
import os, sys
report, preload, *argv = sys.argv[1:]
if preload:
    os.environ["LD_PRELOAD"] = preload
pid = os.fork()
if pid == 0:
    try:
        os.execv(argv[0], argv)
    finally:
        os._exit(127)
_, status, usage = os.wait4(pid, 0)
with open(report, "w") as f:
    f.write(f"{usage.ru_maxrss} {usage.ru_utime + usage.ru_stime}")
if os.WIFSIGNALED(status):
    os.kill(os.getpid(), os.WTERMSIG(status))
sys.exit(os.WEXITSTATUS(status))
"""


def measured_game(x, folder, env=None, preload=()):
    """The game started in `folder` through MEASURED; finish gives what it measured."""
    env, preload = sanitized(env, preload)
    libs = [os.path.abspath(p) for p in preload]
    runtime = sanitizer_runtime(BINARY)
    if libs and runtime:
        libs.insert(0, runtime)
    handle, report = tempfile.mkstemp(prefix="quivara-peak-")
    os.close(handle)
    game = Game(x, sys.executable, cwd=folder, env=env,
                args=["-c", MEASURED, report, ":".join(libs), BINARY])
    game.peak_report = report
    return game


def finish(game):
    """Waits for the game to end: (exit status, peak resident memory in kB, CPU seconds)."""
    status = game.wait_exit()
    with open(game.peak_report) as f:
        peak, cpu = f.read().split()
    os.remove(game.peak_report)
    return status, int(peak), float(cpu)


def wait_with_peak(game):
    """Waits for the game to end: (exit status, its peak resident memory in kB)."""
    status, peak, _ = finish(game)
    return status, peak


def run_game_peak(folder):
    """(status, stdout, stderr lines, peak RSS in kB) of the game started in `folder`."""
    status, out, err, peak, _ = run_game_timed(folder)
    return status, out, err, peak


def run_game_timed(folder):
    """run_game_peak's answer and the seconds from the game's start to its end."""
    with Xvfb() as x:
        started = time.monotonic()
        game = measured_game(x, folder)
        status, peak = wait_with_peak(game)
        took = time.monotonic() - started
        return status, game.stdout_text(), game.stderr_text().splitlines(), peak, took


def normal_peak_kb():
    """The peak resident memory of the game that starts with every file sound, once its first
    start screen shows, closed there."""
    with Xvfb() as x:
        game = measured_game(x, ROOT)
        start, mask = start_expected(), start_mask()
        game.wait_screen(lambda s: P.match(s, start, mask) >= 0.97, "the first start screen",
                         timeout=60)
        game.close()
        status, peak = wait_with_peak(game)
        assert status == 0, status
        return peak
