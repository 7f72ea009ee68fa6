"""Games played through the window: a won game, then a lost one, in one run of the game."""

import unittest

import numpy as np

from support.pictures import WHITE
from support.draw import OUTSIDE, not_drawn
from support.paths import save
from support.screens import (P, PLAY_AGAIN_TEXT, counters, end_mask, lose_expected, map_expected,
                             map_mask, prompt_ink, win_expected)
from support.session import Session


class PlayedGames(unittest.TestCase):
    def assertLit(self, shot, state, found):
        """The state's picture shows wherever it is opaque and nothing drawn later covers it."""
        mask = P.opaque(("state", state)) & ~P.covered("info") & map_mask()
        self.assertTrue(mask.any())
        self.assertGreaterEqual(P.match(shot, map_expected(found), mask), 0.97,
                                f"state {state} is not lit")
        # ... and the map alone would not pass for it there.
        unlit = [s for s in found if s != state]
        self.assertLess(P.match(shot, map_expected(unlit), mask & (np.abs(
            map_expected(found).astype(int) - map_expected(unlit)).max(axis=2) > 30)), 0.5)

    def assertCounters(self, shot, found, errors, hits):
        self.assertEqual(counters(shot, map_expected(found)), (errors, hits))

    # The browser tests play the same games on the page (tests/web/test_web_play.py).
    def new_session(self):
        return Session(self)

    def end_session(self, s):
        self.assertEqual(s.close_and_status(), 0)
        self.assertEqual(s.game.stderr_text(), "")

    def test_a_won_game_then_a_lost_game(self):
        s = self.new_session()
        g = s.game
        drawn = s.drawn
        first_map = s.to_map(first=True)
        save(first_map, "map")
        self.assertCounters(first_map, (), 0, 0)
        # The pixels of each counter's box.
        error_box = P.box_mask([P.text_box("00", 113, 465, 26)])
        counter_box = error_box | P.box_mask([P.text_box("00", 113, 501, 26)])

        # Outside every area: nothing changes, not even the counters.
        g.click(*OUTSIDE)
        g.click(*OUTSIDE, button=1)
        shot = s.wait_map(())
        self.assertCounters(shot, (), 0, 0)
        # The counters panel is drawn again over itself and must look the same.
        self.assertTrue(np.array_equal(np.asarray(shot), np.asarray(first_map)),
                        "a click outside every state changed the map screen")

        # The first drawn state lights up and counts a hit; clicked again it counts an error.
        found = [drawn[0]]
        s.click_state(drawn[0])
        shot = s.wait_map(found, (0, 1))
        self.assertLit(shot, drawn[0], found)
        self.assertCounters(shot, found, 0, 1)
        s.click_state(drawn[0])
        shot = g.wait_screen(lambda im: counters(im, map_expected(found)) == (1, 1),
                             "the error of a second click on a found state")
        self.assertGreaterEqual(P.match(shot, map_expected(found), map_mask()), 0.97)
        one_error = np.asarray(shot)[error_box]

        for state in drawn[1:4]:
            found.append(state)
            s.click_state(state)
            shot = s.wait_map(found, (1, len(found)))
            self.assertLit(shot, state, found)
            self.assertCounters(shot, found, 1, len(found))
            save(shot, "map-lit")

        found.append(drawn[4])
        s.click_state(drawn[4])
        won = s.wait_win(found)
        save(won, "win")
        self.assertGreater(prompt_ink(won, PLAY_AGAIN_TEXT, WHITE), 150, "no play-again prompt")
        self.assertGreaterEqual(P.match(won, win_expected(found), end_mask()), 0.97)

        # A click starts a new game from a start screen drawn over the win screen, counters 0.
        g.click(300, 300)
        second_map = s.to_map(first=False)
        self.assertTrue(np.array_equal(np.asarray(second_map)[counter_box],
                                       np.asarray(first_map)[counter_box]),
                        "the second game's counters do not read 0 and 0 as the first did")

        # The lost game: one found, then four states that were not drawn.
        found = [drawn[2]]
        s.click_state(drawn[2])
        s.wait_map(found, (0, 1))
        wrong = not_drawn(drawn, 4)
        for count, state in enumerate(wrong[:3], start=1):
            s.click_state(state)
            shot = g.wait_screen(
                lambda im: counters(im, map_expected(found)) == (count, 1),
                f"{count} error(s)")
            # A wrong state lights nothing.
            self.assertGreaterEqual(P.match(shot, map_expected(found), map_mask()), 0.97)
            if count == 1:
                here = np.asarray(shot)[error_box]
                self.assertTrue(np.array_equal(here, one_error),
                                "one error reads differently in two games")
        s.click_state(wrong[3])
        missed = [d for d in drawn if d not in found]
        lost = s.wait_lose(found, missed)
        save(lost, "lose")
        self.assertGreater(prompt_ink(lost, PLAY_AGAIN_TEXT, WHITE), 150)
        expected = lose_expected(found, missed)
        for state in missed:
            # Each missed state shows its red picture, not its normal one.
            normal = lose_expected(found + [state], [m for m in missed if m != state])
            mask = P.opaque(("red", state)) & end_mask()
            differs = mask & (np.abs(expected.astype(int) - normal).max(axis=2) > 30)
            with self.subTest(missed=state):
                self.assertTrue(differs.any(), "red and normal pictures look alike here")
                self.assertGreaterEqual(P.match(lost, expected, differs), 0.97)
                self.assertLess(P.match(lost, normal, differs), 0.5)
        with self.subTest(found=found[0]):
            mask = P.opaque(("state", found[0])) & end_mask()
            self.assertGreaterEqual(P.match(lost, expected, mask), 0.97)

        g.click(300, 300)
        s.wait_start(first=False)
        self.end_session(s)


if __name__ == "__main__":
    unittest.main()
