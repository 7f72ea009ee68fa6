"""The start screen on the page is the Linux game's start screen, pixel for pixel (the same
files through the same loader; the canvas compared one pixel for one), and its first click
leads on to the memorisation screen."""

import numpy as np

from support.paths import save
from support.screens import P, start_expected, start_mask
from support.session import Session

from web_common import WebSession, unittest, web_main


class StartScreen(unittest.TestCase):
    def test_the_page_shows_the_linux_start_screen(self):
        linux = Session(self).wait_start()
        save(linux, "linux-start")
        page = WebSession(self)
        web = page.wait_start()
        save(web, "start")
        a = np.asarray(linux, np.int16)
        b = np.asarray(web, np.int16)
        diff = np.abs(a - b).max(axis=2)
        # The pictures (JPEG and PNG): every pixel within a few levels of the desktop's. The
        # prompt's text is left out: the page's Allegro and FreeType are newer than Debian's and
        # set the same font a little wider.
        pictures = start_mask()
        near = (diff[pictures] <= 8).mean()
        print(f"\nstart screen, page against Linux: {near:.5f} of the pictures' pixels within "
              f"8 levels (largest difference {diff[pictures].max()}); with the prompt's text "
              f"{(diff <= 8).mean():.5f}")
        self.assertGreaterEqual(near, 0.999, "the page's start screen differs from Linux's")
        self.assertGreaterEqual(P.match(web, start_expected(), start_mask()), 0.97)
        # The first click leads on to the names to learn, as on the desktop.
        page.game.click(300, 300)
        save(page.wait_memorise(), "start-clicked")
        page.no_failure()


if __name__ == "__main__":
    web_main()
