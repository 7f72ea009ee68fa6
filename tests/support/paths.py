"""The paths CTest passes in (cmake/python.cmake's BUILT_GAME), each defaulting to the
checkout's build/: the game, the test programs and shims that drive it, the folder it runs from
(whose img/ the tests compare against) and where the screenshots go."""

import os

__all__ = ["SOURCE", "ROOT", "BINARY", "CLOSE_WINDOW", "PRINT_DRAW", "TIME_SHIM", "SCREENS",
           "SCREEN_PREFIX", "save"]

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The folder the game runs from and whose img/ the tests compare against.
ROOT = os.environ.get("QUIVARA_ROOT", SOURCE)
BINARY = os.environ.get("QUIVARA_BINARY", os.path.join(SOURCE, "build", "quivara"))
CLOSE_WINDOW = os.environ.get("QUIVARA_CLOSE_WINDOW", os.path.join(SOURCE, "build", "tests",
                                                                   "support", "close_window"))
PRINT_DRAW = os.environ.get("QUIVARA_PRINT_DRAW", os.path.join(SOURCE, "build", "tests",
                                                               "support", "print_draw"))
TIME_SHIM = os.environ.get("QUIVARA_TIME_SHIM", os.path.join(SOURCE, "build", "tests",
                                                             "shims", "time_shim.so"))
SCREENS = os.environ.get("QUIVARA_SCREENS", os.path.join(SOURCE, "build", "screens"))
# The browser tests save theirs as web-<name>.png beside these.
SCREEN_PREFIX = os.environ.get("QUIVARA_SCREEN_PREFIX", "")
os.environ.setdefault("QUIVARA_CLOSE_WINDOW", CLOSE_WINDOW)


def save(shot, name):
    """The screenshot as SCREENS/<prefix><name>.png."""
    os.makedirs(SCREENS, exist_ok=True)
    shot.save(os.path.join(SCREENS, SCREEN_PREFIX + name + ".png"))
