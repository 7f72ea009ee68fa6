"""The cases the page plays alike in the two other engines, each on its engine's own session
(engines.FirefoxSession, taps on a phone; engines.WebKitSession, the mouse on the desktop page):
after one visit the page starts and plays with the server stopped; a context lost on the map
comes back, as in Chromium; the single file plays from a disk, where the hosted page says to
open it instead; and the window tests' won and lost games.

    class FirefoxPhone(EngineCases, unittest.TestCase):
        engine_session = FirefoxSession

    class FirefoxPlayedGames(EngineGames, test_play.PlayedGames):
        engine_session = FirefoxSession
"""

from support.paths import save
from support.waits import wait_until
import test_web_context
from test_web_offline import WORKER_STATE, worker_lists
from test_web_single import FROM_A_DISK
from touch_page import served_at
from web_common import LEAST_WAIT, WEB, FileSite, copy_of_web, single_file_alone

__all__ = ["EngineCases", "EngineGames", "wait_kept"]


def wait_kept(page, folder):
    """Until the page's service worker is in charge and its cache holds every file of the
    build in folder (the state it was last seen in)."""
    cache, files = worker_lists(folder)
    state = {}

    def kept():
        state.clear()
        state.update(page.js_async(WORKER_STATE))
        return (state.get("active") and not state.get("installing")
                and [cache, len(files)] in state.get("caches", []))
    wait_until(kept, f"{cache} kept, with its {len(files)} files", 120)
    return state


class EngineCases:
    """Taken by a TestCase that names its engine's session class in engine_session."""

    engine_session = None

    def test_offline_after_one_visit(self):
        folder = copy_of_web(self)
        site = served_at(self, folder)
        s = self.engine_session(self, site=site)
        page = s.page
        s.wait_start()
        print(f"\nfirst visit: {wait_kept(page, folder)}")
        # Without a server the page starts again, and plays.
        site.stop()
        page.reload()
        s.to_map()
        s.click_state(s.drawn[0])
        save(s.wait_map([s.drawn[0]], (0, 1)), "offline-map")
        s.no_failure()

    def test_a_context_lost_on_the_map_comes_back(self):
        s = self.engine_session(self)
        print(f"\n{s.page.version}")
        test_web_context.map_lost_and_back(self, s)

    def test_the_single_file_from_a_disk(self):
        # quivara.html alone in a folder, opened from file://: the start screen, and a click
        # (a tap on the phone) to the names.
        s = self.engine_session(self, site=single_file_alone(self), path="quivara.html")
        save(s.wait_start(), "single-start")
        s.game.click(300, 300)
        save(s.wait_memorise(), "single-names")
        s.no_failure()
        # The hosted page from a disk says where to play instead, at once.
        s.page.open(FileSite(WEB).url("index.html"))
        wait_until(lambda: s.page.message() != "", "the page's message", LEAST_WAIT)
        self.assertEqual(s.page.message().split("\n"), FROM_A_DISK)


class EngineGames:
    """The window tests' games (test_play.PlayedGames) on the engine's session."""

    engine_session = None

    def new_session(self):
        s = self.engine_session(self)
        print(f"\n{s.page.version}")
        return s

    def end_session(self, s):
        s.no_failure()
