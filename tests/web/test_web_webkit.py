"""The page in WebKitGTK (WebKit, the engine of Safari and of every browser on an iPhone or
iPad) on the desktop page, played with the mouse (WebKit's touch input arrives as a mouse
here): its start screen is Chromium's; the window tests' won and lost games; clicks in the
memorise pause are taken after it; after one visit the page starts and plays with the server
stopped; the single file plays from a disk, where the hosted page says to open it instead;
a context lost on the map comes back, as in Chromium."""

import time

import numpy as np

from e2e import test_play
from engine_cases import EngineCases, EngineGames
from engines import WebKitSession
from support.paths import save
from support.screens import (P, map_expected, map_mask, memorise_expected, memorise_mask,
                             prompt_ink, start_expected, start_mask)
from web_common import WebSession, unittest, web_main


class WebKitDesktop(EngineCases, unittest.TestCase):
    engine_session = WebKitSession

    def test_the_start_screen_is_chromiums(self):
        chromium = WebSession(self).wait_start()
        save(chromium, "chromium-start")
        s = WebKitSession(self)
        box = s.page.layout()
        print(f"\n{s.page.version}: the canvas is {box['width']} px square at "
              f"({box['left']}, {box['top']}) in a page of {box['clientWidth']}x"
              f"{box['clientHeight']}")
        self.assertEqual((box["width"], box["height"]), (600, 600), "not one pixel for one")
        webkit = s.wait_start()
        save(webkit, "start")
        diff = np.abs(np.asarray(chromium, np.int16) - np.asarray(webkit, np.int16)).max(axis=2)
        pictures = start_mask()
        print(f"start screen, WebKit against Chromium: {(diff <= 8).mean():.5f} of the pixels "
              f"within 8 levels (largest difference {diff.max()}), the pictures' "
              f"{(diff[pictures] <= 8).mean():.5f}")
        # The same module, files and fonts: the prompt's text too.
        self.assertGreaterEqual((diff <= 8).mean(), 0.999,
                                "WebKit's start screen differs from Chromium's")
        self.assertGreaterEqual(P.match(webkit, start_expected(), start_mask()), 0.97)
        s.no_failure()

    def test_clicks_in_the_pause_are_taken_after_it(self):
        s = WebKitSession(self)
        page = s.page
        s.wait_start()
        # A click starts the game; two more made right after it, in the draw or the pause, are
        # kept in order: the first ends the memorise wait once the prompt is up, the second
        # (the right button, on a drawn state) is the map's first press. So the map comes, that
        # state found, with no click more, no sooner than 2 s after the moment before the first.
        first = s.drawn[0]
        started = time.monotonic()
        page.click(300, 300)
        page.click(300, 300)
        s.click_state(first, button=3)
        shots = 0
        while True:
            shot = page.screenshot()
            if time.monotonic() - started >= 1.9:
                break
            shots += 1
            self.assertLess(P.match(shot, map_expected(), map_mask()), 0.97,
                            "the map came up during the pause")
            if P.match(shot, memorise_expected(), memorise_mask(s.drawn)) >= 0.97:
                self.assertLessEqual(prompt_ink(shot), 150, "the prompt came before 2 s")
                save(shot, "memorise")
        shot = s.wait_map([first], (0, 1))
        waited = time.monotonic() - started
        print(f"\nthe map came {waited:.2f} s after the first click ({shots} screenshots in "
              "the pause)")
        save(shot, "pause-clicks-map")
        self.assertGreaterEqual(waited, 2.0, "a click ended the pause itself")
        s.click_state(s.drawn[1])
        s.wait_map([first, s.drawn[1]], (0, 2))
        s.no_failure()


class WebKitPlayedGames(EngineGames, test_play.PlayedGames):
    """The window tests' games, by mouse, in WebKit."""

    engine_session = WebKitSession


if __name__ == "__main__":
    web_main()
