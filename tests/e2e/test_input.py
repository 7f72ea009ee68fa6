"""What counts as a click: any button; a click in the pause is kept; pointer moves end no wait."""

import time
import unittest

import numpy as np

from support.draw import POINTS, not_drawn
from support.paths import save
from support.screens import (P, counters, map_expected, map_mask, memorise_expected, memorise_mask,
                             prompt_ink)
from support.session import Session


def same(a, b):
    return np.array_equal(np.asarray(a), np.asarray(b))


class Input(unittest.TestCase):
    def moves(self, game, points):
        game.xdotool_script([f"mousemove --window %W {x} {y}" for x, y in points])
        time.sleep(0.6)

    def test_buttons_moves_and_a_click_in_the_pause(self):
        s = Session(self)
        g = s.game
        drawn = s.drawn
        start = s.wait_start()

        # Moving the pointer over the start screen ends no wait.
        self.moves(g, [(x, y) for x in range(0, 600, 60) for y in (10, 300, 590)])
        self.assertTrue(same(g.screenshot(), start), "a pointer move left the start screen")

        # xdotool's right button (Allegro's 2) starts the game; a middle click (Allegro's 3)
        # made right after it, in the draw or the pause, is kept and ends the memorise wait
        # once the prompt is up. The pause runs after the first click, so the map comes no
        # sooner than 2 s after the moment before it was sent, however late a screenshot is.
        started = time.monotonic()
        g.click(300, 300, button=3)
        g.click(300, 300, button=2)
        g.move(20, 20)
        shot = g.screenshot()
        looked = time.monotonic() - started
        with self.subTest(check="the screen in the pause"):
            if looked >= 2.0:
                self.skipTest(f"the screenshot came {looked:.2f} s after the click, after the "
                              "pause: the machine is too busy to look into it")
            self.assertFalse(P.match(shot, map_expected(), map_mask()) >= 0.97,
                             "the map came up during the pause")
            if P.match(shot, memorise_expected(), memorise_mask(drawn)) >= 0.97:
                self.assertLessEqual(prompt_ink(shot), 150, "the prompt came before 2 s")
                save(shot, "memorise")
        # The map follows the prompt: wait_map fails when it does not come.
        first_map = s.wait_map()
        waited = time.monotonic() - started
        self.assertGreaterEqual(waited, 2.0, "the click ended the pause itself")

        # Moving over the states lights nothing and counts nothing.
        self.moves(g, [POINTS[d] for d in drawn] + [(POINTS[d][0] + 2, POINTS[d][1] - 2)
                                                    for d in drawn])
        self.assertTrue(same(g.screenshot(), first_map), "a pointer move changed the map")

        # Every button counts on the map: right and middle find states, right counts an error.
        found = []
        for state, button in ((drawn[0], 3), (drawn[1], 2)):
            found.append(state)
            s.click_state(state, button=button)
            s.wait_map(found, (0, len(found)))
        s.click_state(not_drawn(drawn, 1)[0], button=3)
        g.wait_screen(lambda im: counters(im, map_expected(found)) == (1, 2),
                      "an error counted from the right button")
        for state in drawn[2:]:
            found.append(state)
            s.click_state(state, button=2)
        won = s.wait_win(found)

        # Pointer moves leave the win screen up; a middle click leaves it.
        self.moves(g, [(10, 10), (590, 590), (300, 300)])
        self.assertTrue(same(g.screenshot(), won), "a pointer move left the win screen")
        g.click(300, 300, button=2)
        start = s.wait_start(first=False)

        # The memorise prompt: moves do not end its wait, a right click does.
        g.click(300, 300, button=1)
        prompt = s.wait_memorise(prompt=True)
        self.moves(g, [(100, 100), (500, 500), (150, 500)])
        self.assertTrue(same(g.screenshot(), prompt), "a pointer move left the memorise screen")
        g.click(300, 300, button=3)
        s.wait_map()
        self.assertEqual(s.close_and_status(), 0)


if __name__ == "__main__":
    unittest.main()
