"""What the window tests share, and the web and Windows tests with them: the paths CTest passes
in, a game session under a fixed clock, and what each screen of the game should look like, built
from the pictures in img/."""

import os
import time

import numpy as np

from support.game import Game, click_points, print_draw
from support.game_lists import STATE_NAMES
from support.pictures import GREEN, RED, WHITE, Pictures
from support.processes import allowed, sanitizer_runtime
from support.xvfb import Xvfb

__all__ = [
    # paths
    "SOURCE", "ROOT", "BINARY", "CLOSE_WINDOW", "PRINT_DRAW", "TIME_SHIM", "SCREENS",
    "SCREEN_PREFIX", "save",
    # the sanitizer build
    "SANITIZED", "SANITIZER_ENV", "SANITIZER_REPORTS", "sanitized",
    # the draw and the click points
    "SECOND", "POINTS", "OUTSIDE", "draw_at", "not_drawn",
    # the screens
    "P", "PICTURES", "COUNTER_ERRORS", "COUNTER_HITS", "COUNTER_TEXT", "START_TEXT",
    "PROMPT_TEXT", "HEADING_TEXT", "PLAY_AGAIN", "PLAY_AGAIN_TEXT", "names_text",
    "loading_first_frame", "start_expected", "start_mask", "memorise_expected", "memorise_mask",
    "map_layers", "map_expected", "map_mask", "win_expected", "lose_expected", "end_mask",
    "shows", "prompt_ink", "counters",
    # a game and its waits
    "Session", "WAITS", "wait_until",
]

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

# The sanitizer build's game: the same tests, with leak checks, and Mesa's software driver kept
# loaded to the end, so that the frames of its own leaks resolve to its name and its suppression
# (tests/shims/lsan.supp) matches them; unloaded first, they show as an unknown module that no
# suppression can name.
SANITIZED = sanitizer_runtime(BINARY) is not None
LSAN_SUPPRESSIONS = os.environ.get("QUIVARA_LSAN_SUPPRESSIONS",
                                   os.path.join(SOURCE, "tests", "shims", "lsan.supp"))
MESA_DRIVER = "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"
SANITIZER_ENV = {
    # A small quarantine: ASan keeps freed blocks there, and its default 256 MiB would pass
    # for growth in the soak's RSS check.
    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=0:quarantine_size_mb=16",
    "LSAN_OPTIONS": f"suppressions={os.path.abspath(LSAN_SUPPRESSIONS)}:print_suppressions=0",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error",
                     "SUMMARY: UndefinedBehaviorSanitizer")


def sanitized(env=None, preload=()):
    """(env, preload) for a run of the game: in the sanitizer build with SANITIZER_ENV and the
    driver kept loaded; as given in the plain build."""
    if not SANITIZED:
        return dict(env or {}), list(preload)
    driver = [MESA_DRIVER] if os.path.exists(MESA_DRIVER) else []
    return dict(SANITIZER_ENV, **(env or {})), [*preload, *driver]


# A calendar second under which the game draws five states; any value works, the tests ask
# print_draw what it draws.
SECOND = 1700000000

PICTURES = Pictures(ROOT)
POINTS = click_points(PRINT_DRAW)
OUTSIDE = POINTS[0]

COUNTER_ERRORS = (113, 465)
COUNTER_HITS = (113, 501)
PLAY_AGAIN = "Clique para jogar novamente!"


def save(shot, name):
    os.makedirs(SCREENS, exist_ok=True)
    shot.save(os.path.join(SCREENS, SCREEN_PREFIX + name + ".png"))


def draw_at(second):
    return print_draw(PRINT_DRAW, second, TIME_SHIM)


def not_drawn(drawn, count):
    return [s for s in range(1, 27) if s not in drawn][:count]


# -- what the screens look like
P = PICTURES


def _text_mask(*texts):
    return P.box_mask([P.text_box(t, x, y, size) for t, x, y, size in texts])


COUNTER_TEXT = (("00", *COUNTER_ERRORS, 26), ("00", *COUNTER_HITS, 26))
START_TEXT = (("Clique para jogar!", 185, 20, 26),)
PROMPT_TEXT = (("Clique para continuar", 150, 500, 26),)
HEADING_TEXT = (("A lista de estados para memorizar eh:", 50, 20, 26),)
PLAY_AGAIN_TEXT = ((PLAY_AGAIN, 113, 565, 26),)


def names_text(drawn):
    return tuple((STATE_NAMES[s - 1], 100, 100 + 80 * i, 40) for i, s in enumerate(drawn))


def loading_first_frame():
    return P.frame(RED, ["loading"])


def start_expected():
    """The start screen. The first and the later ones differ only outside the two pictures,
    which start_mask(first=False) leaves out."""
    return P.frame(GREEN, ["start", "topbar"])


def start_mask(first=True):
    """Pixels the start screen decides: all of them on the first (green beneath), else those the
    two pictures cover; never the prompt."""
    keep = ~_text_mask(*START_TEXT)
    if not first:
        keep &= P.opaque("start") | P.opaque("topbar")
    return keep


def memorise_expected():
    return P.frame(RED, ["scroll"])


def memorise_mask(drawn=None):
    texts = HEADING_TEXT + PROMPT_TEXT
    if drawn is not None:
        texts += names_text(drawn)
    else:
        texts += tuple(("Rio Grande do Norte", 100, 100 + 80 * i, 40) for i in range(5))
    return ~_text_mask(*texts)


def map_layers(found):
    return ["map"] + [("state", s) for s in found] + ["info"]


def map_expected(found=()):
    return P.frame(RED, map_layers(found))


def map_mask():
    return ~_text_mask(*COUNTER_TEXT)


def win_expected(found):
    return P.frame(RED, map_layers(found) + ["win"])


def lose_expected(found, missed):
    return P.frame(RED, map_layers(found) + [("red", s) for s in missed] + ["lose"])


def end_mask():
    return ~_text_mask(*COUNTER_TEXT, *PLAY_AGAIN_TEXT)


def shows(expected, mask, level=0.97, tol=12):
    return lambda shot: P.match(shot, expected, mask, tol) >= level


def prompt_ink(shot, text=PROMPT_TEXT, colour=WHITE):
    """Pixels of the given colour (within 40) inside the prompt's box."""
    x0, y0, x1, y1 = P.text_box(*text[0][:3], text[0][3])
    a = np.asarray(shot, np.int16)[y0:y1, x0:x1]
    return int((np.abs(a - np.array(colour)).max(axis=2) <= 40).sum())


def counters(shot, background):
    errors, _ = P.read_number(shot, background, *COUNTER_ERRORS)
    hits, _ = P.read_number(shot, background, *COUNTER_HITS)
    return errors, hits


class Session:
    """One run of the game in its own Xvfb (or the one given) under a fixed calendar second."""

    def __init__(self, test, second=SECOND, binary=BINARY, env=None, preload=(TIME_SHIM,),
                 xvfb=None):
        self.test = test
        self.x = xvfb or Xvfb()
        extra = {"QUIVARA_TEST_TIME": str(second)}
        extra.update(env or {})
        self.game = Game(self.x, binary, cwd=ROOT, env=extra, preload=preload)
        test.addCleanup(self.x.stop)
        self.drawn = draw_at(second)

    # -- waits for each screen
    def wait(self, expected, mask, what, timeout=None, level=0.97):
        return self.game.wait_screen(shows(expected, mask, level), what, timeout=timeout)

    def wait_start(self, first=True, timeout=None):
        return self.wait(start_expected(), start_mask(first), "the start screen", timeout)

    def wait_memorise(self, prompt=None, timeout=None):
        expected, mask = memorise_expected(), memorise_mask(self.drawn)

        def ready(shot):
            if P.match(shot, expected, mask) < 0.97:
                return False
            return prompt is None or (prompt_ink(shot) > 150) == prompt

        return self.game.wait_screen(ready, "the memorise screen", timeout=timeout)

    def wait_map(self, found=(), counts=None, timeout=None):
        """Waits for the map with the found states lit and, if given, the counters reading
        counts = (errors, hits)."""
        expected, mask = map_expected(found), map_mask()

        def ready(shot):
            return (P.match(shot, expected, mask) >= 0.97
                    and (counts is None or counters(shot, expected) == tuple(counts)))

        return self.game.wait_screen(ready, f"the map with {list(found)} lit, counters {counts}",
                                     timeout=timeout)

    def wait_win(self, found, timeout=None):
        return self.wait(win_expected(found), end_mask(), "the win screen", timeout)

    def wait_lose(self, found, missed, timeout=None):
        return self.wait(lose_expected(found, missed), end_mask(), "the lose screen", timeout)

    def click_state(self, state, button=1):
        self.game.click(*POINTS[state], button=button)

    def to_map(self, first=True):
        """From the start screen to the map of a new game."""
        self.wait_start(first)
        self.game.click(300, 300)
        save(self.wait_memorise(prompt=True), "memorise-prompt")
        self.game.click(300, 300)
        return self.wait_map()

    def close_and_status(self, timeout=None):
        self.game.close()
        return self.game.wait_exit(timeout)


# The five waits of the game, each reached from the start: (name, reach(session)).
def _at_start(s):
    s.wait_start()


def _at_memorise(s):
    s.wait_start()
    s.game.click(300, 300)
    s.wait_memorise(prompt=True)


def _at_map(s):
    s.to_map()


def _at_win(s):
    s.to_map()
    for state in s.drawn:
        s.click_state(state)
    s.wait_win(s.drawn)


def _at_lose(s):
    s.to_map()
    s.click_state(s.drawn[0])
    for state in not_drawn(s.drawn, 4):
        s.click_state(state)
    s.wait_lose(s.drawn[:1], s.drawn[1:])


WAITS = (("start", _at_start), ("memorise", _at_memorise), ("map", _at_map), ("win", _at_win),
         ("lose", _at_lose))


def wait_until(condition, what, timeout=None):
    """Polls condition() until it holds; a wait for what must happen (MUST_HAPPEN at least)."""
    timeout = allowed(timeout)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError(f"{what} within {timeout:.0f} s")

