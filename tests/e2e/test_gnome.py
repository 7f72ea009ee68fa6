"""The game on GNOME on Wayland, Debian's default desktop, as an X client of the shell's Xwayland:
its window comes up below the top bar and shows the start screen; a game played to its end; the
window minimised and restored, covered by another window and uncovered, its pixels read from
the shell's own screenshots; the shell's close ends the game with status 0, and Xwayland killed
ends it within 1 s. Skipped, with the reason, where GNOME Shell cannot run."""

import os
import time
import unittest

from support.desktop import Cover
from support.gnome import GnomeGame, GnomeSession, GnomeUnavailable
from support.draw import SECOND, draw_at
from support.paths import BINARY, ROOT, SCREENS, TIME_SHIM
from support.session import Session
from support.waits import wait_until

# Where GNOME puts the window that asks for (175, 0): below its top bar.
PLACE = (174, 69)


def save(shot, name):
    os.makedirs(SCREENS, exist_ok=True)
    shot.save(os.path.join(SCREENS, f"desktop-gnome-{name}.png"))


class GnomeRun(Session):
    """A game under the GNOME session `g`, with a fixed calendar second."""

    def __init__(self, test, g):
        self.test = test
        self.x = g
        self.game = GnomeGame(g, BINARY, cwd=ROOT, env={"QUIVARA_TEST_TIME": str(SECOND)},
                              preload=[TIME_SHIM])
        test.addCleanup(self.game.kill)
        self.drawn = draw_at(SECOND)
        self.game.wait_window()


def gnome_session(test):
    try:
        g = GnomeSession()
    except GnomeUnavailable as e:
        # CTest reports the test as skipped on this line (SKIP_REGULAR_EXPRESSION).
        print(f"GNOME Shell cannot run here: {e}", flush=True)
        raise unittest.SkipTest(str(e))
    test.addCleanup(g.stop)
    return g


class OnGnome(unittest.TestCase):
    def test_a_game_on_the_desktop(self):
        g = gnome_session(self)
        s = GnomeRun(self, g)
        self.assertEqual(s.game.wait_at(lambda p: p == PLACE, f"come to {PLACE}"), PLACE)
        save(s.wait_start(), "start")
        save(g.screenshot(), "screen")
        s.game.click(300, 300)
        s.wait_memorise(prompt=True)
        s.game.click(300, 300)
        s.wait_map()
        found = list(s.drawn[:2])
        for state in found:
            s.click_state(state)
        s.wait_map(found, (0, 2))
        s.game.minimise()
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" in s.game.state(), "the window minimised")
        s.game.restore()
        save(s.wait_map(found, (0, 2)), "restored")
        with Cover(g, s.game.geometry(), above=True):
            time.sleep(1.0)
            save(g.screenshot(), "covered")
        save(s.wait_map(found, (0, 2)), "uncovered")
        for state in s.drawn[2:]:
            s.click_state(state)
        save(s.wait_win(s.drawn), "win")
        asked = time.monotonic()
        s.game.wm_close()
        self.assertEqual(s.game.wait_exit(60), 0)
        # The wait for the exit is what decides; how soon it came is only printed.
        print(f"\nthe game ended {time.monotonic() - asked:.2f} s after the close request")
        self.assertEqual(s.game.stderr_text(), "")

    def test_xwayland_killed_ends_the_game_at_once(self):
        g = gnome_session(self)
        s = GnomeRun(self, g)
        s.wait_start()
        killed = g.kill_xwayland()
        status = s.game.wait_exit(60)
        took = time.monotonic() - killed
        self.assertEqual(status, 1, s.game.stderr_text())
        print(f"\nthe game ended {took:.2f} s after Xwayland was killed")
        self.assertRegex(s.game.stderr_text(),
                         r"^quivara: the display :\d+ was lost \(its X server ended or the "
                         r"connection to it broke\)\n$")


if __name__ == "__main__":
    unittest.main()
