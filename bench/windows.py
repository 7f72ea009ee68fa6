"""The Windows build under Wine, for the record (Wine is not Windows): time from start to the
window and to the start screen, cold (the first run in a new prefix, no wineserver running) and
warm (wineserver -p kept running, a run before it), beside the Linux game timed the same way in
the same run; and the size of quivara.exe. Times are from the start of the process to the first
poll that sees the window, or the start screen in a screenshot (polled every 50 ms)."""

import os
import subprocess
import time

from support.game import Game
from support.pictures import GREEN, Pictures
from support.wine import WineGame, WinePrefix
from support.xvfb import Xvfb

from processes import REPO, progress
from report import Section, row

COLD_RUNS = 3


def timed_start(game):
    """(seconds to the window, seconds to the start screen) of a game just started."""
    began = time.monotonic()
    game.wait_window(120)
    window = time.monotonic() - began
    pictures = Pictures(REPO)
    expected = pictures.frame(GREEN, ["start", "topbar"])
    game.wait_screen(lambda shot: pictures.match(shot, expected) >= 0.9, "the start screen",
                     timeout=180)
    ready = time.monotonic() - began
    game.close()
    game.wait_exit(120)
    return window, ready


def measure(bench):
    exe = os.path.join(bench.build, "windows", "quivara.exe")
    if not os.path.isfile(exe):
        return Section(notes=[f"windows: no {exe} (scripts/package windows builds it): "
                              "the Wine rows are left out"])
    os.environ.setdefault("QUIVARA_CLOSE_WINDOW", os.path.join(bench.build, "tests", "support",
                                                              "close_window"))
    runs = min(bench.args.runs, 5)
    times = {"linux": ([], []), "cold": ([], []), "warm": ([], [])}
    with Xvfb() as x:
        for i in range(runs):
            progress(f"windows: Linux game {i + 1}/{runs}")
            game = Game(x, os.path.join(bench.build, "quivara"), cwd=bench.img_root)
            for kept, value in zip(times["linux"], timed_start(game)):
                kept.append(value)
        for i in range(COLD_RUNS):
            progress(f"windows: cold start {i + 1}/{COLD_RUNS} (a new prefix)")
            with WinePrefix() as prefix:
                prefix.wait_idle()
                game = WineGame(x, prefix, exe, cwd=bench.img_root)
                for kept, value in zip(times["cold"], timed_start(game)):
                    kept.append(value)
        with WinePrefix() as prefix:
            server = subprocess.Popen(["wineserver", "-p", "-f"], env=prefix.env(),
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                timed_start(WineGame(x, prefix, exe, cwd=bench.img_root))
                for i in range(runs):
                    progress(f"windows: warm start {i + 1}/{runs}")
                    game = WineGame(x, prefix, exe, cwd=bench.img_root)
                    for kept, value in zip(times["warm"], timed_start(game)):
                        kept.append(value)
            finally:
                subprocess.run(["wineserver", "-k"], env=prefix.env(), capture_output=True)
                server.wait(30)
    rows = []
    for kind, label in (("linux", "Linux game"), ("cold", "Wine, cold"), ("warm", "Wine, warm")):
        window, ready = times[kind]
        rows.append(row(f"windows: {label}: start to window", window, " s", fmt="{:.2f}"))
        rows.append(row(f"windows: {label}: start to start screen", ready, " s", fmt="{:.2f}"))
    size = os.path.getsize(exe)
    return Section(rows=rows, notes=[f"windows: quivara.exe is {size} bytes ({size / 2**20:.2f}"
                                     " MiB, unstripped; the zip's copy is stripped)"])
