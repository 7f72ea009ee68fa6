"""The page in the other two browser engines, played through the window tests' session (the
same screens, masks and waits as in Chromium, with the draw of the browser's rand from
print_draw.js): Firefox ESR (Gecko) on a 390x844 phone with touch, played by taps, and
WebKitGTK (WebKit) on the desktop page, played with the mouse; and a wait for the page's
service worker to keep the build."""

from support.firefox_page import FirefoxPage
from support.session import SECOND, wait_until
from support.webkit_page import WebKitPage
from test_web_offline import WORKER_STATE, worker_lists
from touch_page import MOUSE_COUNTS, TapGame
from web_common import WebGame, WebSession, served, web_draw

__all__ = ["FirefoxSession", "WebKitSession", "wait_kept"]


class EngineSession(WebSession):
    def no_failure(self):
        """The page shows no message and its console no error."""
        self.test.assertEqual(self.page.message(), "")
        errors = [m for m in self.page.console()
                  if m.startswith(("console.error", "Uncaught"))]
        self.test.assertEqual(errors, [])


class FirefoxSession(EngineSession):
    """The page of site (served from build/web by default) in Firefox ESR on a 390x844 phone
    with touch; every click of the session is a tap."""

    def __init__(self, test, second=SECOND, site=None, before_load="", path="index.html"):
        self.test = test
        self.site = site or served(test)
        self.page = FirefoxPage(self.site.url(path), second=second,
                                before_load=MOUSE_COUNTS + before_load)
        test.addCleanup(self.page.quit)
        self.game = TapGame(self.page)
        self.drawn = web_draw(second)

    def no_failure(self):
        super().no_failure()
        seen = self.page.js("return window.quivaraSeen;")
        self.test.assertEqual((seen["mousedown"], seen["mouseup"], seen["click"]), (0, 0, 0),
                              "the browser made mouse events of the taps")


class WebKitSession(EngineSession):
    """The desktop page of site in WebKitGTK's MiniBrowser; every click is the mouse's."""

    def __init__(self, test, second=SECOND, site=None, after_load="", path="index.html"):
        self.test = test
        self.site = site or served(test)
        self.page = WebKitPage(self.site.url(path), second=second, after_load=after_load)
        test.addCleanup(self.page.quit)
        self.game = WebGame(self.page)
        self.drawn = web_draw(second)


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
