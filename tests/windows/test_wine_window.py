"""quivara.exe under Wine: its window (title, size, place) and its start screen, pixel for pixel
against the Linux game's screenshot of the same screen (same files, same decoders)."""

import numpy as np

from support.game import Game
from support.pictures import GREEN
from support.paths import BINARY, ROOT, TIME_SHIM, save
from support.screens import P, start_expected, start_mask
from support.xvfb import Xvfb

from wine_common import EXE, TimedWineGame, shared_prefix, unittest

TITLE = "Quivara - ED (Lista)"


def start_screen(game):
    game.wait_window()
    return game.wait_screen(lambda s: P.match(s, start_expected(), start_mask()) >= 0.97,
                            "the first start screen", timeout=90)


class WindowUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        prefix = shared_prefix(cls)
        with Xvfb() as x:
            linux = Game(x, BINARY, cwd=ROOT, preload=[TIME_SHIM],
                         env={"QUIVARA_TEST_TIME": "1700000000"})
            cls.linux = start_screen(linux)
            linux.close()
            linux.wait_exit(60)
        with Xvfb() as x:
            game = TimedWineGame(x, prefix, EXE, cwd=ROOT, second=1700000000)
            game.wait_window()
            cls.name = game._x(["xdotool", "getwindowname", game.window])[1].strip()
            cls.geometry = game.geometry()
            cls.start = start_screen(game)
            save(cls.start, "wine-start")
            game.close()
            cls.status = game.wait_exit()
            cls.stderr = game.stderr_text()

    def test_the_window_is_600_by_600_at_175_0_with_its_title(self):
        self.assertEqual(self.name, TITLE)
        self.assertEqual(self.geometry, (175, 0, 600, 600))

    def test_the_start_screen_is_the_linux_games(self):
        # Text is drawn by FreeType on both; the prompt's anti-aliasing may differ a little.
        a = np.asarray(self.start, np.float64)
        b = np.asarray(self.linux, np.float64)
        mean = np.abs(a - b).mean()
        print(f"mean difference against the Linux game's start screen: {mean:.3f} of 255")
        self.assertLess(mean, 2.0)
        # Away from the prompt, the pictures themselves: within a JPEG decoder's rounding.
        keep = start_mask()
        self.assertGreaterEqual(P.match(self.start, self.linux, keep, tol=12), 0.99)
        self.assertGreaterEqual(P.match(self.start, P.frame(GREEN, ["start", "topbar"]), keep),
                                0.97)

    def test_a_close_request_ends_it_with_status_0_and_no_message(self):
        self.assertEqual(self.status, 0)
        self.assertEqual(self.stderr, "")


if __name__ == "__main__":
    unittest.main()
