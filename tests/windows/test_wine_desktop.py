"""quivara.exe under Wine on a desktop (openbox): covered and uncovered, minimised and restored,
on the start screen, on the map and in the memorise pause, the window shows its frame again."""

from support.desktop import Cover, DesktopGame, WindowManager
from support.paths import save
from support.screens import P, memorise_expected, memorise_mask
from support.waits import wait_until
from support.wine import WineGame
from support.xvfb import Xvfb

from wine_common import WineSession, WineTimeouts, shared_prefix, unittest

TOLERANCE, LEVEL = 12, 0.999


class WineDesktopGame(WineTimeouts, WineGame, DesktopGame):
    """Screenshots follow the window to where openbox put it."""


def same(before):
    return lambda shot: P.match(shot, before, None, TOLERANCE) >= LEVEL


class DesktopUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = shared_prefix(cls)
        cls.x = Xvfb()
        cls.addClassCleanup(cls.x.stop)
        cls.wm = WindowManager(cls.x, "openbox")
        cls.addClassCleanup(cls.wm.stop)

    def disturb(self, s, before, screen):
        g = s.game
        with self.subTest(screen=screen, disturbance="cover"):
            with Cover(self.x, g.geometry()) as cover:
                box = P.box_mask([cover.window_box(g)])
                g.wait_screen(lambda shot: P.match(shot, before, box, TOLERANCE) < 0.5,
                              "the covering window")
            save(g.wait_screen(same(before), "the frame after the cover went"),
                 f"wine-desktop-{screen}-uncovered")
        with self.subTest(screen=screen, disturbance="minimise"):
            home = g.geometry()[:2]
            g.minimise()
            wait_until(lambda: "_NET_WM_STATE_HIDDEN" in g.state(), "the window minimised", 90)
            g.restore()
            g.wait_at(lambda p: p == home, f"come back to {home}", timeout=90)
            save(g.wait_screen(same(before), "the frame after minimise and restore"),
                 f"wine-desktop-{screen}-restored")

    def test_the_frame_comes_back_on_each_screen(self):
        s = WineSession(self, self.prefix, x=self.x, game_class=WineDesktopGame)
        self.addCleanup(s.game.kill)
        g = s.game
        g.wait_window()
        start = s.wait_start()
        self.disturb(s, start, "start")
        g.click(300, 300)
        # In the 2 s pause: a cover over it and gone again is answered at once.
        memorise = s.wait_memorise(prompt=False)
        with Cover(self.x, g.geometry()):
            pass
        g.wait_screen(lambda shot: P.match(shot, memorise_expected(), memorise_mask(s.drawn))
                      >= 0.97, "the memorise screen after a cover in the pause")
        prompt = s.wait_memorise(prompt=True)
        self.disturb(s, prompt, "memorise")
        g.click(300, 300)
        shot = s.wait_map()
        self.disturb(s, shot, "map")
        self.assertEqual(s.close_and_status(), 0)


if __name__ == "__main__":
    unittest.main()
