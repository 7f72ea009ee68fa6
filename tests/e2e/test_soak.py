"""Many games in a row in the sanitizer build: no sanitizer report, no leak, no growth.

QUIVARA_SOAK_GAMES sets the number of games (25 by default; the full soak plays 200). Each
game has its own calendar second, so the draws differ; wins and losses alternate in a fixed
pattern, with clicks outside the map's areas and on found states mixed in."""

import os
import tempfile
import unittest

from support.draw import OUTSIDE, POINTS, SECOND, draw_at, not_drawn
from support.sanitizer import SANITIZER_REPORTS, sanitized
from support.screens import end_mask, lose_expected, win_expected
from support.session import Session

MIB = 1024


def plan(game, drawn):
    """The clicks of one game and how it ends: (clicks, found, missed). Every third game is
    lost after game % 4 finds; the others are won with game % 4 errors, the first of them a
    second click on a found state."""
    wrong = not_drawn(drawn, 4)
    if game % 3 == 2:
        found = drawn[:game % 4]
        clicks = [POINTS[s] for s in found] + [OUTSIDE] + [POINTS[s] for s in wrong]
        return clicks, found, drawn[len(found):]
    errors = game % 4
    mistakes = ([drawn[0]] + wrong)[:errors]
    clicks = [POINTS[drawn[0]]] + [POINTS[s] for s in mistakes] + [OUTSIDE]
    clicks += [POINTS[s] for s in drawn[1:]]
    return clicks, drawn, []


class Soak(unittest.TestCase):
    def sanitized_session(self, extra=None):
        folder = tempfile.mkdtemp(prefix="quivara-soak-")
        clock = os.path.join(folder, "second")
        with open(clock, "w") as f:
            f.write(str(SECOND))
        env, preload = sanitized(dict(QUIVARA_TEST_TIME_FILE=clock, **(extra or {})),
                                 [os.environ.get("QUIVARA_TIME_SHIM")])
        return Session(self, env=env, preload=preload), clock

    def assertNoReport(self, text):
        for marker in SANITIZER_REPORTS:
            self.assertNotIn(marker, text)

    def test_games_in_a_row(self):
        games = int(os.environ.get("QUIVARA_SOAK_GAMES", "25"))
        s, clock = self.sanitized_session()
        g = s.game
        s.wait_start(first=True)
        rss = {}
        for game in range(1, games + 1):
            second = SECOND + 7919 * game
            with open(clock, "w") as f:
                f.write(str(second))
            drawn = draw_at(second)
            clicks, found, missed = plan(game, drawn)
            # The clicks wait in the game's queue: one ends the start screen, one the memorise
            # screen once its prompt is up, the rest play the map.
            g.xdotool_script([f"mousemove --window %W {x} {y} mousedown 1 mouseup 1"
                              for x, y in [(300, 300), (300, 300)] + clicks])
            if missed:
                s.wait(lose_expected(found, missed), end_mask(),
                       f"game {game} lost")
            else:
                s.wait(win_expected(found), end_mask(),
                       f"game {game} won")
            g.click(300, 300)
            s.wait_start(first=False)
            rss[game] = g.rss_kib()
            self.assertNoReport(g.stderr_text())
        self.assertEqual(s.close_and_status(60), 0, g.stderr_text()[-3000:])
        self.assertNoReport(g.stderr_text())
        self.assertEqual(g.stderr_text().strip(), "")
        if games >= 20:
            grown = rss[games] - rss[20]
            self.assertLess(abs(grown), 4 * MIB,
                            f"RSS {rss[20]} KiB after game 20, {rss[games]} KiB after {games}")
        print(f"\nsoak: {games} games; RSS after game 1, 20, {games}: {rss.get(1)}, "
              f"{rss.get(20)}, {rss[games]} KiB")

    def test_a_leak_planted_on_the_game_s_path_is_reported(self):
        # The time shim drops a 4096-byte block each time the game asks the clock: the
        # suppressions must let that report through.
        s, _ = self.sanitized_session({"QUIVARA_TEST_LEAK": "1"})
        s.wait_start(first=True)
        s.game.click(300, 300)
        s.wait_memorise(prompt=True)
        status = s.close_and_status(60)
        err = s.game.stderr_text()
        self.assertNotEqual(status, 0)
        self.assertIn("ERROR: LeakSanitizer: detected memory leaks", err)
        self.assertRegex(err, r"Direct leak of \d*4096 byte")
        self.assertIn("drawRound", err, "the leak's stack does not reach the game's code")


if __name__ == "__main__":
    unittest.main()
