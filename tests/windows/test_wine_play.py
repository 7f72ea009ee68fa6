"""Games of quivara.exe under Wine, played from the draw Windows' rand makes: the Linux window
test's won game then lost game (counters, lit states, red missed states), and a right click on
the end screen that plays again."""

from support.paths import save
from support.screens import P, map_expected

from e2e import test_play
from wine_common import WineSession, shared_prefix, unittest


class PlayedUnderWine(test_play.PlayedGames):
    @classmethod
    def setUpClass(cls):
        prefix = shared_prefix(cls)
        cls.session = staticmethod(lambda test: WineSession(test, prefix))
        # The Linux test's own game, with the game under Wine.
        test_play.Session = cls.session

    def test_a_right_click_on_the_end_screen_plays_again(self):
        s = self.session(self)
        s.to_map()
        for state in s.drawn:
            s.click_state(state, button=3)
        save(s.wait_win(s.drawn), "wine-win")
        s.game.click(300, 300, button=3)
        s.wait_start(first=False)
        s.game.click(300, 300, button=3)
        s.wait_memorise(prompt=True)
        s.game.click(300, 300, button=3)
        shot = s.wait_map()
        self.assertGreaterEqual(P.match(shot, map_expected(()), None), 0.9)
        self.assertEqual(s.close_and_status(), 0)


if __name__ == "__main__":
    unittest.main()
