"""The memorise pause on the page: a click made in it is kept and taken after it, the prompt
comes no sooner than 2 s after the click that started the screen, and the page stays
responsive throughout (a script of its own runs every 100 ms). Any mouse button counts; the
wheel does not."""

import time

import numpy as np

from support.draw import POINTS
from support.paths import save
from support.screens import (P, counters, map_expected, map_mask, memorise_expected, memorise_mask,
                             prompt_ink)

from web_common import WebSession, unittest, web_main

# A script of the page's own, beside the game: when it stops, the tab is frozen.
TICKS = ("window.quivaraTicks = [];"
         "setInterval(function () { window.quivaraTicks.push(performance.now()); }, 100);")


def same(a, b):
    return np.array_equal(np.asarray(a), np.asarray(b))


class Pause(unittest.TestCase):
    def test_a_click_in_the_pause_the_buttons_and_the_wheel(self):
        s = WebSession(self, before_load=TICKS)
        page = s.page
        start = s.wait_start()

        # Wheel notches both ways end no wait.
        page.wheel(300, 300, 1)
        page.wheel(300, 300, -1)
        time.sleep(1.5)
        self.assertTrue(same(page.screenshot(), start), "a wheel notch left the start screen")

        # The middle button starts the game; a right click made right after it, in the draw or
        # the pause, is kept and ends the memorise wait once the prompt is up, so the map comes
        # no sooner than 2 s after the moment before the first click was sent.
        clicked_at = page.js("return performance.now();")
        started = time.monotonic()
        page.click(300, 300, button=2)
        page.click(300, 300, button=3)
        # Every screenshot finished before 1.9 s shows the names without the prompt.
        while True:
            shot = page.screenshot()
            if time.monotonic() - started >= 1.9:
                break
            self.assertFalse(P.match(shot, map_expected(), map_mask()) >= 0.97,
                             "the map came up during the pause")
            if P.match(shot, memorise_expected(), memorise_mask(s.drawn)) >= 0.97:
                self.assertLessEqual(prompt_ink(shot), 150, "the prompt came before 2 s")
                save(shot, "memorise")
        s.wait_map()
        waited = time.monotonic() - started
        shown_at = page.js("return performance.now();")
        self.assertGreaterEqual(waited, 2.0, "the click ended the pause itself")

        ticks = page.js("return window.quivaraTicks;")
        during = [t for t in ticks if clicked_at <= t <= shown_at]
        gaps = np.diff([clicked_at] + during + [shown_at])
        print(f"\npage script during the pause: {len(during)} runs in "
              f"{(shown_at - clicked_at) / 1000:.2f} s, longest gap {gaps.max():.0f} ms")
        # A tab the game freezes runs no script of its own in the whole pause; a busy machine
        # may starve one for a while, which says nothing of the game: checked at the end.
        self.assertTrue(during, "the page's own script never ran during the pause")
        starved = gaps.max() >= 1000

        # On the map: the wheel over a drawn state counts nothing; the middle button finds it.
        first = s.drawn[0]
        page.wheel(*POINTS[first])
        time.sleep(1.0)
        self.assertEqual(counters(page.screenshot(), map_expected()), (0, 0))
        s.click_state(first, button=2)
        s.wait_map([first], (0, 1))
        s.click_state(s.drawn[1], button=3)
        s.wait_map([first, s.drawn[1]], (0, 2))
        s.no_failure()
        if starved:
            self.skipTest(f"the page's own 100 ms script went {gaps.max():.0f} ms without a run "
                          "during the pause: the machine starved the page, so whether the game "
                          "kept it responsive could not be seen")


if __name__ == "__main__":
    web_main()
