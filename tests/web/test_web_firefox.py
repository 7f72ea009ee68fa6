"""The page in Firefox ESR (Gecko, Firefox's engine) on a 390x844 phone with a touch screen,
played by taps alone: the canvas fits the screen; the window tests' won and lost games end on
the same screens as in Chromium; after one visit the page starts and plays with the server
stopped; the single file plays from a disk, where the hosted page says to open it instead;
a context lost on the map comes back, as in Chromium."""

import os

from e2e import test_play
from engines import FirefoxSession, wait_kept
from support.session import SCREEN_PREFIX, SCREENS, save, wait_until
import test_web_context
import test_web_phone_fit
from test_web_single import FROM_A_DISK
from touch_page import PHONE, served_at
from web_common import (LEAST_WAIT, WEB, FileSite, copy_of_web, single_file_alone, unittest,
                        web_main)


class FirefoxPhone(unittest.TestCase):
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

    def test_offline_after_one_visit(self):
        folder = copy_of_web(self)
        site = served_at(self, folder)
        s = FirefoxSession(self, site=site)
        page = s.page
        s.wait_start()
        print(f"\nfirst visit: {wait_kept(page, folder)}")
        # Without a server the page starts again, and plays by taps.
        site.stop()
        page.reload()
        s.to_map()
        s.click_state(s.drawn[0])
        save(s.wait_map([s.drawn[0]], (0, 1)), "offline-map")
        s.no_failure()


    def test_a_context_lost_on_the_map_comes_back(self):
        s = FirefoxSession(self)
        print(f"\n{s.page.version}")
        test_web_context.map_lost_and_back(self, s)

    def test_the_single_file_from_a_disk(self):
        # quivara.html alone in a folder, opened from file://: the start screen, and a tap to
        # the names.
        s = FirefoxSession(self, site=single_file_alone(self), path="quivara.html")
        save(s.wait_start(), "single-start")
        s.game.click(300, 300)
        save(s.wait_memorise(), "single-names")
        s.no_failure()
        # The hosted page from a disk says where to play instead, at once.
        s.page.open(FileSite(WEB).url("index.html"))
        wait_until(lambda: s.page.message() != "", "the page's message", LEAST_WAIT)
        self.assertEqual(s.page.message().split("\n"), FROM_A_DISK)


class FirefoxTappedGames(test_play.PlayedGames):
    """The window tests' games, tap for click, in Firefox on the phone."""

    def new_session(self):
        s = FirefoxSession(self)
        print(f"\n{s.page.version}")
        return s

    def end_session(self, s):
        s.no_failure()


if __name__ == "__main__":
    web_main()
