"""The page in Firefox ESR (Gecko, Firefox's engine) on a 390x844 phone with a touch screen,
played by taps alone: the canvas fits the screen; the window tests' won and lost games end on
the same screens as in Chromium; after one visit the page starts and plays with the server
stopped; the single file plays from a disk, where the hosted page says to open it instead;
a context lost on the map comes back, as in Chromium."""

import os

from e2e import test_play
from engine_cases import EngineCases, EngineGames
from engines import FirefoxSession
from support.paths import SCREEN_PREFIX, SCREENS, save
import test_web_phone_fit
from touch_page import PHONE
from web_common import unittest, web_main


class FirefoxPhone(EngineCases, unittest.TestCase):
    engine_session = FirefoxSession

    def test_the_canvas_fits_the_phone(self):
        s = FirefoxSession(self)
        page = s.page
        shot = s.wait_start()
        box = page.layout()
        print(f"\n{page.version}: the canvas is {box['width']} px square at ({box['left']}, "
              f"{box['top']}); page {box['clientWidth']}x{box['clientHeight']}, scrolls "
              f"{box['scrollWidth']}x{box['scrollHeight']}, {box['devicePixelRatio']} device "
              f"pixels to one")
        self.assertEqual(box["devicePixelRatio"], PHONE[3])
        # The phone tests' own check of a fit (a function of theirs, not their tests).
        test_web_phone_fit.Fit.assertFits(self, box, PHONE)
        save(shot, "phone-start")
        os.makedirs(SCREENS, exist_ok=True)
        page.page_shot(os.path.join(SCREENS, SCREEN_PREFIX + "phone-page.png"))
        s.no_failure()


class FirefoxTappedGames(EngineGames, test_play.PlayedGames):
    """The window tests' games, tap for click, in Firefox on the phone."""

    engine_session = FirefoxSession


if __name__ == "__main__":
    web_main()
