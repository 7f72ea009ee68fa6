"""The page in the other two browser engines, played through the window tests' session (the
same screens, masks and waits as in Chromium, with the draw of the browser's rand from
print_draw.js): Firefox ESR (Gecko) on a 390x844 phone with touch, played by taps, and
WebKitGTK (WebKit) on the desktop page, played with the mouse. What the two play alike is in
engine_cases."""

from support.draw import SECOND
from support.firefox_page import FirefoxPage
from support.webkit_page import WebKitPage
from touch_page import MOUSE_COUNTS, TapGame
from web_common import WebGame, WebSession, served, web_draw

__all__ = ["FirefoxSession", "WebKitSession"]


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

