"""Start-up as a player sees it: the first frame, the window, the first start screen."""

import unittest

import numpy as np

from support.game import Game
from support.pictures import GOLD, GREEN, RED
from support.paths import BINARY, ROOT, save
from support.screens import P, loading_first_frame, start_expected, start_mask
from support.xvfb import Xvfb

TITLE = "Quivara - ED (Lista)"


class StartUp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        x = Xvfb()
        cls.addClassCleanup(x.stop)
        # The loading picture stays up only while the pictures load: the game is started
        # stopped and let run a few milliseconds between screenshots, so that loading cannot
        # outrun them.
        game = Game(x, BINARY, cwd=ROOT, stopped=True)
        game.wait_stopped()
        expected, start = loading_first_frame(), start_expected()
        cls.first = None
        for _ in range(2000):
            game.step(0.004)
            if game.window is None:
                game.window = game.find_window()
                continue
            shot = game.screenshot()
            if P.match(shot, expected) >= 0.97:
                cls.first = shot
                break
            if P.match(shot, start, start_mask()) >= 0.97:
                break
        game.thaw()
        game.wait_window()
        cls.window_name = game._x(["xdotool", "getwindowname", game.window])[1].strip()
        cls.geometry = game.geometry()
        if cls.first is not None:
            save(cls.first, "loading")
        cls.start = game.wait_screen(lambda s: P.match(s, start, start_mask()) >= 0.97,
                                     "the first start screen")
        save(cls.start, "start")
        game.close()
        cls.status = game.wait_exit()
        cls.stderr = game.stderr_text()

    def test_first_frame_is_the_loading_picture_on_red(self):
        self.assertIsNotNone(self.first, "no screenshot showed the loading picture over red")
        alpha = P.layer("loading")[1]
        around = alpha == 0
        card = alpha >= 0.99
        if around.any():
            self.assertGreaterEqual(P.match(self.first, np.full((600, 600, 3), RED), around, 2),
                                    0.999, "the room around the card is not red (215,0,0)")
        self.assertGreaterEqual(P.match(self.first, loading_first_frame(), card), 0.98)

    def test_window_is_600_by_600_at_175_0_with_its_title(self):
        self.assertEqual(self.geometry, (175, 0, 600, 600))
        self.assertEqual(self.window_name, TITLE)

    def test_first_start_screen_shows_picture_bar_and_gold_prompt(self):
        for name in ("start", "topbar"):
            mask = P.opaque(name) & start_mask()
            with self.subTest(picture=name):
                self.assertTrue(mask.any())
                self.assertGreaterEqual(P.match(self.start, P.frame(GREEN, ["start", "topbar"]),
                                                mask), 0.98)
        # Where neither picture reaches, start-up's green shows.
        bare = ~(P.covered("start") | P.covered("topbar")) & start_mask()
        if bare.any():
            self.assertGreaterEqual(P.match(self.start, np.full((600, 600, 3), GREEN), bare, 2),
                                    0.999)
        # The prompt: gold ink that starts at (185, 20), written over the pictures.
        shot = np.asarray(self.start, np.int16)
        gold = np.abs(shot - np.array(GOLD)).max(axis=2) <= 40
        gold &= np.abs(shot - P.frame(GREEN, ["start", "topbar"])).max(axis=2) > 40
        ys, xs = np.nonzero(gold)
        self.assertGreater(xs.size, 150, "no gold prompt")
        self.assertTrue(183 <= xs.min() <= 195 and 18 <= ys.min() <= 34,
                        f"the gold prompt starts at ({xs.min()}, {ys.min()}), not near (185, 20)")
        self.assertLess(ys.max(), 20 + 40)

    def test_close_at_the_end_ends_with_status_0_and_no_message(self):
        self.assertEqual(self.status, 0)
        self.assertEqual(self.stderr, "")


if __name__ == "__main__":
    unittest.main()
