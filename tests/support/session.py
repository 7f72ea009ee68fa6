"""One run of the game in its own Xvfb under a fixed calendar second, and its waits for each
screen: what the window tests play, and the web and Windows tests play on the page and under
Wine with the same waits."""

from support.draw import POINTS, SECOND, draw_at
from support.game import Game
from support.paths import BINARY, ROOT, TIME_SHIM, save
from support.screens import (P, counters, end_mask, lose_expected, map_expected, map_mask,
                             memorise_expected, memorise_mask, prompt_ink, shows, start_expected,
                             start_mask, win_expected)
from support.xvfb import Xvfb

# The names the tests imported from here before paths, sanitizer, draw, screens and waits had
# modules of their own: kept for the tests that still do.
from support.draw import *  # noqa: E402,F401,F403
from support.paths import *  # noqa: E402,F401,F403
from support.sanitizer import *  # noqa: E402,F401,F403
from support.screens import *  # noqa: E402,F401,F403
from support.waits import *  # noqa: E402,F401,F403

__all__ = ["Session"]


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
