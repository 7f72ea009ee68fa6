"""What the Windows tests share: the Windows build (made by the windows_package test), a game
session under Wine with a fixed calendar second, and the skip when the third-party archives are
not here. Built on the window tests' own session (support.session): the same screens, the same
pictures, the same click points (the model is the same on both systems)."""

import os
import subprocess
import sys
import unittest

from support.processes import HarnessError
from support.draw import SECOND
from support.paths import ROOT, SOURCE
from support.session import Session
from support.wine import WineGame, WinePrefix, wine_draw
from support.xvfb import Xvfb

# The Windows tests' own modules take unittest from here.
__all__ = ["EXE", "OUT", "PRINT_DRAW_EXE", "SKIPPED", "TREE", "WAIT", "TimedWineGame",
           "WineSession", "WineTimeouts", "shared_prefix", "unittest"]

# The status ctest takes as "skipped" (SKIP_RETURN_CODE in tests/windows/CMakeLists.txt).
SKIPPED = 77
LIBRARIES = ("allegro", "libpng", "libjpeg-turbo", "freetype")
TREE = os.environ.get("QUIVARA_WINDOWS_TREE", os.path.join(SOURCE, "build", "windows"))
EXE = os.path.join(TREE, "quivara.exe")
PRINT_DRAW_EXE = os.path.join(TREE, "print_draw.exe")
OUT = os.environ.get("QUIVARA_WINDOWS_OUT", os.path.join(SOURCE, "build"))
# The least time any wait of these tests allows: Wine starts slowly on a busy machine.
WAIT = 90


def skip_without_archives():
    """Ends the test run with SKIPPED and third_party/unpack's one line when an archive of the
    Windows build is missing or wrong."""
    done = subprocess.run([os.path.join(SOURCE, "third_party", "unpack"), "--check", *LIBRARIES],
                          capture_output=True, text=True)
    if done.returncode == 3:
        print("skipped: " + done.stderr.strip().splitlines()[0], flush=True)
        sys.exit(SKIPPED)


skip_without_archives()
if not os.path.isfile(EXE):
    raise HarnessError(f"{EXE} is missing: the windows_package test builds it "
                       "(scripts/package windows)")


class WineTimeouts:
    """Every wait of a game under Wine allows at least WAIT seconds."""

    def wait_screen(self, predicate, what, timeout=15, **kw):
        return super().wait_screen(predicate, what, timeout=max(timeout or 0, WAIT), **kw)

    def wait_exit(self, timeout=15):
        return super().wait_exit(max(timeout or 0, WAIT))

    def wait_window(self, timeout=20):
        return super().wait_window(max(timeout or 0, WAIT))


class TimedWineGame(WineTimeouts, WineGame):
    pass


def shared_prefix(test_class):
    """One Wine prefix for a test class (making one takes about 10 s), removed after it."""
    prefix = WinePrefix()
    test_class.addClassCleanup(prefix.stop)
    return prefix


class WineSession(Session):
    """The window tests' Session, the game being quivara.exe under Wine: the draw is the one
    Windows' rand makes at the fixed second (print_draw.exe under the same clock)."""

    def __init__(self, test, prefix, second=SECOND, exe=EXE, cwd=ROOT, x=None,
                 game_class=TimedWineGame, env=None):
        self.test = test
        self.x = x or Xvfb()
        if x is None:
            test.addCleanup(self.x.stop)
        self.wine = prefix
        self.drawn = wine_draw(prefix, PRINT_DRAW_EXE, second)
        self.game = game_class(self.x, prefix, exe, cwd=cwd, second=second, env=env)

    def close_and_status(self, timeout=WAIT):
        self.game.close()
        return self.game.wait_exit(timeout)

