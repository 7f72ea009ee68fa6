"""Playing on a phone by taps alone (Chromium's device emulation, the DevTools protocol's touch
input): the window tests' won and lost games; a press taken when the finger lifts, once; taps
in the memorise pause taken after it; a pinch, a drag or a double tap count nothing and zoom
nothing by accident; and zoomed 3x on the north-east, a tap on the centre of each of the seven
smallest click areas finds that state."""

import time

from e2e import test_play
from support.draw import POINTS
from support.paths import save
from support.screens import P, map_expected, map_mask, memorise_expected, memorise_mask, prompt_ink
from touch_page import TouchSession
from web_common import unittest, web_draw, web_main

# The seven smallest click areas: StateId, x from, x to, y from, y to (window pixels).
SMALL_AREAS = {
    11: (531, 578, 168, 185),  # Rio Grande do Norte
    12: (531, 578, 196, 208),  # Paraiba
    13: (486, 578, 210, 226),  # Pernambuco
    14: (530, 575, 227, 247),  # Alagoas
    15: (530, 565, 248, 269),  # Sergipe
    22: (484, 511, 368, 413),  # Espirito Santo
    23: (441, 491, 420, 443),  # Rio de Janeiro
}
# Two calendar seconds whose draws hold all seven between them (checked below).
SMALL_DRAWS = (1700197584, 1700182401)
# Where the pinch to 3x is centred: the seven centres all stay on a 390x844 phone's screen.
NORTH_EAST = (560, 250)


def centre(state):
    x0, x1, y0, y1 = SMALL_AREAS[state]
    return ((x0 + x1) // 2, (y0 + y1) // 2)


class TappedGames(test_play.PlayedGames):
    """The window tests' games, tap for click, on a 390x844 phone."""

    def new_session(self):
        return TouchSession(self)

    def end_session(self, s):
        s.no_failure()


class Gestures(unittest.TestCase):
    def test_a_tap_is_one_press_when_the_finger_lifts(self):
        s = TouchSession(self)
        page = s.page
        start = s.wait_start()
        # Held down, the finger has pressed nothing yet; lifted, it starts the game. A second
        # tap, in the draw or the memorise pause, is kept and ends the memorise wait once the
        # prompt is up: the map comes no sooner than 2 s after the first tap.
        page.finger_down(300, 300)
        time.sleep(1.5)
        self.assertTrue(P.match(page.screenshot(), start, None) >= 0.99,
                        "the press was taken before the finger lifted")
        # Counted from before the lift is sent: on a busy machine the call may come back well
        # after the page took the lift, and the pause counts from then.
        lifted = time.monotonic()
        page.finger_up()
        page.tap(300, 300)
        while True:
            shot = page.screenshot()
            # Only a shot that came back within the pause was surely taken in it: on a busy
            # machine a screenshot may come back a second after it was asked for.
            if time.monotonic() - lifted >= 1.9:
                break
            self.assertLess(P.match(shot, map_expected(), map_mask()), 0.97,
                            "the map came up during the pause")
            if P.match(shot, memorise_expected(), memorise_mask(s.drawn)) >= 0.97:
                self.assertLessEqual(prompt_ink(shot), 150, "the prompt came before 2 s")
        s.wait_map((), (0, 0))
        waited = time.monotonic() - lifted
        print(f"\nthe map came {waited:.2f} s after the first tap's lift")
        self.assertGreaterEqual(waited, 2.0)

        # On the map: a drag over a drawn state, and pinches in and out over it, count nothing
        # and draw nothing; the page neither scrolls nor reloads.
        first, second = s.drawn[0], s.drawn[1]
        page.js("window.quivaraStillHere = true;")
        page.drag(POINTS[first], (POINTS[first][0], POINTS[first][1] + 150))
        page.drag(POINTS[first], (POINTS[first][0] + 120, POINTS[first][1]))
        page.pinch(*POINTS[first], 2.0)
        zoomed = page.settled()["scale"]
        page.pinch(*POINTS[first], 0.3)
        box = page.settled()
        print(f"pinched to {zoomed:.2f}, then back to {box['scale']:.2f}")
        self.assertGreater(zoomed, 1.5, "the pinch zoomed nothing")
        self.assertAlmostEqual(box["scale"], 1, places=2)
        self.assertEqual((box["scrollX"], box["scrollY"]), (0, 0))
        self.assertTrue(page.js("return window.quivaraStillHere === true;"), "the page reloaded")
        shot = s.wait_map((), (0, 0))
        self.assertGreaterEqual(P.match(shot, map_expected(), map_mask()), 0.97)

        # A double tap is two presses, and zooms nothing.
        s.click_state(first)
        time.sleep(0.08)
        s.click_state(first)
        s.wait_map([first], (1, 1))
        self.assertAlmostEqual(page.layout()["scale"], 1, places=2)
        s.click_state(second)
        s.wait_map([first, second], (1, 2))
        s.no_failure()

    def test_zoomed_taps_find_the_smallest_states(self):
        wanted = set(SMALL_AREAS)
        for second in SMALL_DRAWS:
            drawn = web_draw(second)
            small = [d for d in drawn if d in SMALL_AREAS]
            wanted -= set(small)
            with self.subTest(second=second, small=small):
                s = TouchSession(self, second=second)
                page = s.page
                s.to_map()
                # The browser's own pinch, about the north-east, to 3x.
                box = page.zoom(*NORTH_EAST, 3.0)
                print(f"\n{second}: {drawn}, zoomed {box['scale']:.2f} at "
                      f"({box['offsetLeft']:.0f}, {box['offsetTop']:.0f})")
                self.assertGreaterEqual(box["scale"], 2.97)
                for state in small:
                    # A one-finger pan where the state is off the screen: it counts nothing.
                    page.bring_into_view(*centre(state))
                    page.tap(*centre(state))
                    time.sleep(0.3)
                # Pinched out again, the map shows every one of them found, and no error.
                self.assertAlmostEqual(page.zoom(*NORTH_EAST, 1 / 3)["scale"], 1, places=2)
                if len(small) == 5:
                    shot = s.wait_win(small)
                else:
                    shot = s.wait_map(small, (0, len(small)))
                save(shot, f"phone-zoomed-taps-{len(small)}")
                s.no_failure()
        self.assertEqual(wanted, set(), "the draws do not hold these small states")


if __name__ == "__main__":
    web_main()
